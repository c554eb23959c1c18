#include "document/DocumentWords.h"

#include <string>
#include <unordered_set>

#include "base/FoldCase.h"
#include "base/LineBreaks.h"
#include "engine/Syntax.h"

namespace mirvak {

namespace {

// A space parts words, and a sentence's delimiter ends its last one.
bool PartsWords(char c) { return c == ' ' || IsDelimiter(c); }

// The word between two delimiters, [begin, end), without its blank ends.
TextRange Trimmed(std::string_view text, std::size_t begin, std::size_t end) {
  const std::string_view word = TrimSentence(text.substr(begin, end - begin));
  return TextRange{static_cast<std::size_t>(word.data() - text.data()), word.size()};
}

TextRange SentenceRange(std::string_view text, std::size_t offset) {
  const std::string_view trimmed = TrimSentence(SentenceAt(text, offset));
  return TextRange{static_cast<std::size_t>(trimmed.data() - text.data()), trimmed.size()};
}

}  // namespace

TextRange WordAt(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t begin = offset;
  while (begin > 0 && !PartsWords(text[begin - 1])) --begin;
  std::size_t end = offset;
  while (end < text.size() && !PartsWords(text[end])) ++end;
  const TextRange word = Trimmed(text, begin, end);
  // The caret in the blanks beside a word is not on it.
  if (offset < word.Offset || offset > word.Offset + word.Length) return TextRange{offset, 0};
  return word;
}

std::vector<TextRange> WordOccurrences(std::string_view text, std::size_t end,
                                       std::string_view word) {
  std::vector<TextRange> found;
  const std::string key = FoldCase(word);
  std::string buffer;
  std::size_t begin = 0;
  for (std::size_t at = 0; at <= end; ++at) {
    if (at < end && !PartsWords(text[at])) continue;
    const TextRange candidate = Trimmed(text, begin, at);
    if (candidate.Length > 0 &&
        FoldedKey(text.substr(candidate.Offset, candidate.Length), buffer) == key) {
      found.push_back(candidate);
    }
    begin = at + 1;
  }
  return found;
}

TextRange StatementRange(const Reasoner& engine, std::string_view text, std::size_t statement) {
  return SentenceRange(text, engine.FactOffsets[statement]);
}

std::vector<std::size_t> StatementsBeginningWith(const Reasoner& engine, WordIndex word) {
  std::vector<std::size_t> found;
  for (std::size_t f = 0; f < engine.Facts.size(); ++f) {
    const StatementRef statement = engine.Facts[f];
    if (!statement.Items.empty() && statement.Items[0] == word) found.push_back(f);
  }
  return found;
}

bool BoundsCompletedWord(char c) {
  return c == '\t' || kCompletionEndOfTokenChars.find(c) != std::string_view::npos;
}

// The engine's words also hold the "?" that each run adds; a "?" ends a sentence, so no word to
// type holds one.
bool OffersWord(std::string_view word) { return word.find('?') == std::string_view::npos; }

bool BeginsCompletedWord(std::string_view item, std::string_view typed) {
  if (item.size() < typed.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (LowerAToZ(item[i]) != LowerAToZ(typed[i])) return false;
  }
  return true;
}

TextRange CompletedWord(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t begin = offset;
  // A line break bounds it too: the word being completed stands on the caret's line.
  while (begin > 0 && !BoundsCompletedWord(text[begin - 1]) && !IsLineBreakByte(text[begin - 1])) {
    --begin;
  }
  return TextRange{begin, offset - begin};
}

std::vector<std::string_view> CompletionItems(const Vocabulary& words, std::string_view typed) {
  std::vector<std::string_view> items;
  std::unordered_set<std::string_view> offered;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[static_cast<std::int32_t>(i)];
    if (!OffersWord(word) || !BeginsCompletedWord(word, typed)) continue;
    if (offered.insert(word).second) items.push_back(word);
  }
  return items;
}

}  // namespace mirvak
