// The line list held as one text: the lines joined by CR LF, and how many there are.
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

#include "document/LineList.h"
#include "document/Platform.h"
#include "document/TextCodec.h"

namespace mirvak {

class TextLineList : public LineList {
 public:
  TextLineList() = default;

  // The lines of a file's decoded text by the load rule (SplitFileLines): CR LF, lone CR and lone
  // LF each end a line, a final break adds one more, empty line, and no bytes give no lines. The
  // text's buffer becomes the list's, its breaks rewritten as CR LF in place.
  static TextLineList FromFileText(std::string text);

  // Spare room for a text of `size` bytes that is about to grow: its line breaks made CR LF, then
  // the run command's report appended. A buffer read with this much room is never copied for
  // either; room that is never written costs no memory.
  static std::size_t Headroom(std::size_t size);

  int Count() const override;
  int FindLine(std::string_view line) const override;
  void DeleteLine(int index) override;
  // `line` holds no CR or LF.
  void AppendLine(std::string_view line) override;
  std::string ReadText() const override;
  void WriteText(std::string_view text) override;
  // The text moves out and back in, instead of being copied twice.
  std::string TakeText() override;
  void ReturnText(std::string&& text) override;
  void GiveText(std::string&& text) override;

  std::string_view Line(int index) const;
  // What ReadText returns, without the copy.
  std::string_view Text() const { return text_; }

  // Fails (returns false, sets `error` to the message the user sees) when `encoding` cannot hold
  // a character of the lines.
  bool CheckEncodable(TextEncoding encoding, std::string& error) const;

  // Hands `write` the encoding's byte-order mark and every line followed by `lineBreak`, in
  // `encoding`: the bytes EncodeDocument gives with a break after the last line. Checks the
  // encoding first, so a text that `encoding` cannot hold writes nothing and sets `error`; when
  // `write` refuses, returns false with `error` left empty.
  bool WriteLines(const ByteWriter& write, std::string_view lineBreak, TextEncoding encoding,
                  std::string& error) const;
  // The same once CheckEncodable has passed; false when `write` refuses.
  bool WriteEncodableLines(const ByteWriter& write, std::string_view lineBreak,
                           TextEncoding encoding) const;
  // The same without the byte-order mark: lines that go on a text already begun.
  bool WriteEncodableLinesWithoutMark(const ByteWriter& write, std::string_view lineBreak,
                                      TextEncoding encoding) const;

 private:
  // Where line `index` starts in `text_`.
  std::size_t LineStart(std::size_t index) const;

  std::string text_;
  std::size_t count_ = 0;
};

}  // namespace mirvak
