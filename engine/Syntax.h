// How the reader cuts a text into sentences and a sentence into words: the delimiters, what is
// blank, the link words and the answers marker. Every part of the system that shows or checks a
// document as the reader sees it (the warnings, the document checks, the window's highlighter)
// asks here rather than deciding on its own, so that what it shows is what a run reads.
//
// Invariants: a sentence runs up to and including the next delimiter (carriage return, "." or
// "?"); a line feed is not a delimiter, so a sentence that starts a line begins with one. A blank
// is any byte of code 32 or below, wherever it stands. A word is a run between spaces with the
// blanks at its ends trimmed; a run of blanks alone is no word. Link words are compared byte for
// byte after A to Z are lowered, as the reader's normal form has them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/ByteScan.h"
#include "base/FoldCase.h"

namespace mirvak {

// The bytes that end a sentence.
inline constexpr std::array<char, 3> kSentenceDelimiters = {'\r', '.', '?'};

inline bool IsDelimiter(char c) { return c == '\r' || c == '.' || c == '?'; }

// True for a byte the reader trims from a sentence's and a word's ends: code 32 or below.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The first place at or after `offset` that holds no blank, or the end of `text`.
inline std::size_t SkipBlanks(std::string_view text, std::size_t offset) {
  while (offset < text.size() && IsBlank(text[offset])) ++offset;
  return offset;
}

// The line below which the answers stand. The reader skips a sentence that is exactly this line.
inline constexpr std::string_view kAnswersMarker = "--------answers---------";
// True for a line that a run takes for the answers marker: the marker, ignoring case (Unicode's
// case folding). The run command, the document check, the window and the live document all ask
// this of a line.
bool IsAnswersMarkerLine(std::string_view line);
// The start of the first line of `text` that starts in [from, to] and is the answers marker, or
// npos. A line starts at the text's start and after a CR or an LF.
std::size_t FirstAnswersMarkerLine(std::string_view text, std::size_t from, std::size_t to);

// True for a link word, which joins content words and never enters a rule. This is the one list
// of them, for the reader and for anything that shows the document as the reader sees it. The
// comparison is exact, byte for byte; a caller lowers A to Z first, as the reader's normal form
// does, or asks IsLinkWordAsRead.
inline constexpr std::size_t kLongestLinkWord = 5;
inline bool IsLinkWord(std::string_view word) {
  static constexpr std::array<std::string_view, 11> kLinkWords = {
      "?", "is", "are", "be", "mean", "means", "a", "the", "to", "does", "do"};
  if (word.size() > kLongestLinkWord) return false;
  return std::find(kLinkWords.begin(), kLinkWords.end(), word) != kLinkWords.end();
}

// True when `word`, as it stands in the text, is a link word once the reader has lowered its A to
// Z. Only a word short enough to be a link word is lowered; a longer one is a content word
// whatever its letters.
inline bool IsLinkWordAsRead(std::string_view word) {
  if (word.size() > kLongestLinkWord) return false;
  std::array<char, kLongestLinkWord> lowered{};
  for (std::size_t i = 0; i < word.size(); ++i) lowered[i] = LowerAToZ(word[i]);
  return IsLinkWord(std::string_view(lowered.data(), word.size()));
}

// `text` without the blanks at both ends, as the reader trims a sentence and a word.
inline std::string_view TrimSentence(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Calls visit(word) for each word of `body`, a sentence without its delimiter, in the order they
// stand: the runs between spaces with their blanks trimmed, each a view into `body`. Blanks
// inside a run (a tab) join its parts into one word.
template <typename Visit>
void ForEachWord(std::string_view body, Visit&& visit) {
  for (std::size_t begin = 0;;) {
    const std::size_t space = NextByte(body, begin, ' ');
    const std::string_view word = TrimSentence(body.substr(begin, space - begin));
    if (!word.empty()) visit(word);
    if (space == body.size()) break;
    begin = space + 1;
  }
}

// Splits `text` into sentences: each runs up to and including the next carriage return, "." or
// "?". What follows the last delimiter forms no sentence. The views point into `text` and are
// appended to `sentences`.
void SplitSentences(std::string_view text, std::vector<std::string_view>& sentences);

// The sentence of `text` that begins at `offset`: up to and including the next delimiter, as
// SplitSentences cuts it (to the end of `text` when none follows).
std::string_view SentenceAt(std::string_view text, std::size_t offset);

}  // namespace mirvak
