#include "engine/Vocabulary.h"

#include "engine/FoldCase.h"

std::int32_t TmVocabulary::IndexOf(std::string_view word) const {
  FoldCase(word, keyBuffer_);
  const auto found = index_.find(keyBuffer_);
  return found == index_.end() ? -1 : found->second;
}

std::int32_t TmVocabulary::Add(std::string_view word) {
  const auto position = static_cast<std::int32_t>(entries_.size());
  entries_.emplace_back(word);
  FoldCase(word, keyBuffer_);
  index_.try_emplace(keyBuffer_, position);  // an earlier equal entry keeps the key
  return position;
}

std::int32_t TmVocabulary::FindOrAdd(std::string_view word) {
  FoldCase(word, keyBuffer_);
  const auto position = static_cast<std::int32_t>(entries_.size());
  const auto [slot, added] = index_.try_emplace(keyBuffer_, position);
  if (added) entries_.emplace_back(word);
  return slot->second;
}
