#include "engine/Vocabulary.h"

#include "engine/FoldCase.h"

std::int32_t TmVocabulary::IndexOf(std::string_view word) const {
  const auto found = index_.find(FoldedKey(word, keyBuffer_));
  return found == index_.end() ? -1 : found->second;
}

std::int32_t TmVocabulary::Add(std::string_view word) {
  const auto position = static_cast<std::int32_t>(entries_.size());
  entries_.emplace_back(word);
  const std::string_view key = FoldedKey(word, keyBuffer_);
  if (index_.find(key) == index_.end()) index_.emplace(key, position);
  return position;
}

std::int32_t TmVocabulary::FindOrAdd(std::string_view word) {
  const std::string_view key = FoldedKey(word, keyBuffer_);
  const auto found = index_.find(key);
  if (found != index_.end()) return found->second;
  const auto position = static_cast<std::int32_t>(entries_.size());
  index_.emplace(key, position);
  entries_.emplace_back(word);
  return position;
}
