// The line-break rule of a document's text, and its home: the functions that cut, count, join and
// convert line breaks, for the engine's run over lines, the document layer and the window.
//
// The rule: a line ends at CR LF, at a lone CR and at a lone LF, so an LF followed by a CR is two
// breaks with an empty line between them. The lines of a run's text are joined by CR LF, with no
// break after the last one. Lines hold no CR or LF.
//
// The sentence reader's delimiters are another matter: a CR ends a sentence and an LF is an
// ordinary character of the next one; that rule belongs to the reader alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

// The break between the lines of a run's text.
inline constexpr std::string_view kCrLf = "\r\n";

// True for the bytes that line breaks are made of: CR and LF.
inline bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

// The length of the line break that starts at `at` of `text`: 2 for CR LF, 1 for a lone CR or a
// lone LF, 0 where none starts (also at or past the end). `at` is never the LF of a CR LF: a walk
// over the text steps over a whole break.
inline std::size_t LineBreakLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// Where the first line break at or after `from` begins (the CR of a CR LF), or the text's size
// when none does. `from` is never the LF of a CR LF, as for LineBreakLength.
std::size_t NextLineBreak(std::string_view text, std::size_t from);

// Where the line that holds `at` (at most the text's size) begins: just past the last line break
// that begins before `at`, or 0 when none does. A break is passed whole, so where `at` is the LF
// of a CR LF the line begins after that LF.
std::size_t LineStart(std::string_view text, std::size_t at);

// The lines of `text` one after another, each without its break. Every break ends a line and the
// text after the last break is one more line, so n breaks make n + 1 lines: an empty text is one
// empty line, and a text that ends with a break ends with an empty line.
class LineCutter {
 public:
  explicit LineCutter(std::string_view text) : text_(text) {}

  // Sets `line` to the next line, a view into the text; false, `line` left as it was, once every
  // line has been given.
  bool Next(std::string_view& line) {
    if (next_ > text_.size()) return false;
    const std::size_t end = NextLineBreak(text_, next_);
    line = text_.substr(next_, end - next_);
    next_ = end == text_.size() ? end + 1 : end + LineBreakLength(text_, end);
    return true;
  }

 private:
  std::string_view text_;
  // Where the next line begins; past the text's size once the last line has been given.
  std::size_t next_ = 0;
};

// The length of the line break that ends `text`: 2 for CR LF, 1 for a lone CR or LF, else 0.
std::size_t FinalLineBreakLength(std::string_view text);

// How many line breaks `text` holds.
std::size_t CountLineBreaks(std::string_view text);

// The first line break of `text` ("\r\n", "\r" or "\n"), or "\n" when it has none.
std::string FirstLineBreak(std::string_view text);

// `lines` joined by `lineBreak`, with no break after the last one.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineBreak);
inline std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  return JoinLines(lines, kCrLf);
}

// `text` with every line break written as `lineBreak`.
std::string ConvertLineBreaks(std::string_view text, std::string_view lineBreak);

// Every lone CR and lone LF of `text` made CR LF, in the text's own buffer; when it must grow,
// `spare` more bytes are reserved for what the caller is about to append. Returns how many line
// breaks the text holds.
std::size_t MakeLineBreaksCrLf(std::string& text, std::size_t spare = 0);

}  // namespace mirvak
