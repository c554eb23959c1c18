// A document's lines, held as one text: the lines joined by CR LF, and how many there are. The
// run command works on them, `mirvak` loads and writes them, and the window loads, runs and saves
// its editor's text through them.
//
// Invariants: `text_` is the lines joined by CR LF with no break after the last one, so every CR
// in it begins the break in front of a line; `count_` is the number of lines. Lines hold no CR or
// LF. No lines and one empty line both have an empty text and differ in `count_` alone.
//
// A large document thus costs one buffer, nothing per line: a file of empty lines is as cheap as
// any other of its size. Finding a line by its position walks the text, which the run command
// never needs (it scans for the marker and removes lines from the end). A file that uses CR LF
// throughout is its own text, and a file with other breaks is rewritten in its own buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/Platform.h"
#include "document/TextCodec.h"

namespace mirvak {

class TextLineList {
 public:
  TextLineList() = default;
  // The given lines, which hold no CR or LF.
  explicit TextLineList(const std::vector<std::string>& lines);

  // The lines of a file's decoded text by the load rule: CR LF, lone CR and lone
  // LF each end a line, a final break adds one more, empty line, and no bytes give no lines. The
  // text's buffer becomes the list's, its breaks rewritten as CR LF in place.
  static TextLineList FromFileText(std::string text);

  // Spare room for a text of `size` bytes that is about to grow: its line breaks made CR LF, then
  // the run command's report appended. A buffer read with this much room is never copied for
  // either; room that is never written costs no memory.
  static std::size_t Headroom(std::size_t size);

  int Count() const;
  // Position of the first line equal to `line` as a whole, without regard to case; -1 if none.
  int FindLine(std::string_view line) const;
  void DeleteLine(int index);
  // `line` holds no CR or LF.
  void AppendLine(std::string_view line);
  // All lines joined by CR LF, with no break after the last one.
  std::string ReadText() const;
  // Replaces all lines with `text` cut at every CR LF, lone CR and lone LF; a break at the very
  // end adds no empty line and the empty string leaves no lines. Every byte is kept, NUL included.
  void WriteText(std::string_view text);

  // ReadText for a caller that is about to replace all lines: the text moves out instead of being
  // copied. The caller then gives it back unchanged (ReturnText) or replaces the lines (GiveText
  // or WriteText) before the list is used again.
  std::string TakeText();
  void ReturnText(std::string&& text);
  // WriteText of a text the list keeps.
  void GiveText(std::string&& text);

  std::string_view Line(int index) const;
  // The last line (there is one), found from the end.
  std::string_view LastLine() const;
  // The lines from line `index` (at most Count()) to the last, joined by CR LF.
  std::string_view TextFromLine(int index) const;
  // Every line, each a string of its own: for a reader of a few short documents.
  std::vector<std::string> AllLines() const;
  // What ReadText returns, without the copy.
  std::string_view Text() const { return text_; }

  // Fails (returns false, sets `error` to the message the user sees) when `encoding` cannot hold
  // a character of the lines.
  bool CheckEncodable(TextEncoding encoding, std::string& error) const;

  // Hands `write` the encoding's byte-order mark and the lines joined by `lineBreak`, in
  // `encoding`; with `breakAfterLast` a break also follows the last line, as a file is written
  // after a run. Checks the encoding first, so a text that `encoding` cannot hold writes nothing
  // and sets `error`; when `write` refuses, returns false with `error` left empty.
  bool WriteLines(const ByteWriter& write, std::string_view lineBreak, TextEncoding encoding,
                  std::string& error, bool breakAfterLast = true) const;
  // The same once CheckEncodable has passed; false when `write` refuses.
  bool WriteEncodableLines(const ByteWriter& write, std::string_view lineBreak,
                           TextEncoding encoding, bool breakAfterLast = true) const;
  // The same without the byte-order mark: lines that go on a text already begun.
  bool WriteEncodableLinesWithoutMark(const ByteWriter& write, std::string_view lineBreak,
                                      TextEncoding encoding, bool breakAfterLast = true) const;

 private:
  // Where line `index` starts in `text_`.
  std::size_t LineStart(std::size_t index) const;

  std::string text_;
  std::size_t count_ = 0;
};

}  // namespace mirvak
