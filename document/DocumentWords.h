// The words of a document as the reader takes them, for whatever points at a word: the word under
// the caret, where a word stands, the statements that begin with it, the sentences that use it,
// and the words the completion list offers.
//
// Words are cut as the reader cuts them: a word runs between a space, "." or "?" (and a carriage
// return, which ends a sentence), and loses the characters of code 32 or below at its ends, so a
// tab inside it joins two words into one. Two words are the same word when the vocabulary's
// look-up takes them for one: without regard to case, by the reader's folding.
//
// The texts are the run's text (the lines joined by CR LF, the answers marker and the answers
// after them or not); offsets are bytes into it. The engine is one that has read that text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/Reasoner.h"

namespace mirvak {

struct TextRange {
  std::size_t Offset = 0;
  std::size_t Length = 0;
};

// The word of `text` that holds byte `offset` or ends just before it; Length 0 when there is none.
TextRange WordAt(std::string_view text, std::size_t offset);

// Every word of `text[0, end)` that is the same word as `word`, in the order of the text.
std::vector<TextRange> WordOccurrences(std::string_view text, std::size_t end,
                                       std::string_view word);

// The sentence of statement `statement`, trimmed, in the text the engine read.
TextRange StatementRange(const Reasoner& engine, std::string_view text, std::size_t statement);

// The statements whose first content word is `word`: those that rewrite it.
std::vector<std::size_t> StatementsBeginningWith(const Reasoner& engine, WordIndex word);

// The word completion: the characters before `offset` back to the nearest space, tab or one of
// "()[]." are the word being completed.
TextRange CompletedWord(std::string_view text, std::size_t offset);
// The words the completion list offers for `typed`: the engine's words that begin with it, the
// letters A to Z compared without regard to case, each once and in the vocabulary's order, never
// the "?" of a run.
std::vector<std::string_view> CompletionItems(const Vocabulary& words, std::string_view typed);
// The rules behind them, one home for the window's list and every other: the characters that end
// the word being completed (a tab and a line break bound it too, as a space does), ...
inline constexpr std::string_view kCompletionEndOfTokenChars = "()[]. ";
bool BoundsCompletedWord(char c);
// ... the words that are never offered (the "?" of each run), and the match of an item to the typed
// word (A to Z without regard to case).
bool OffersWord(std::string_view word);
bool BeginsCompletedWord(std::string_view item, std::string_view typed);

}  // namespace mirvak
