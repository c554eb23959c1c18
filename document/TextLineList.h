// The line list held as one text: the lines joined by CR LF, and the offset where each begins.
//
// Invariants: `text_` is the lines joined by CR LF with no break after the last one; `starts_[i]`
// is the offset of line i in `text_`, so line i runs up to two bytes before `starts_[i + 1]` (the
// last one to the end of `text_`). Lines hold no CR or LF. No lines and one empty line both have
// an empty text and differ in `starts_` alone.
//
// A large document thus costs one buffer and one offset per line instead of one string per line,
// and a file that uses CR LF throughout is its own text: loading takes its buffer over as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/LineList.h"
#include "document/Platform.h"
#include "document/TextCodec.h"

class TextLineList : public LineList {
 public:
  TextLineList() = default;

  // The lines of a file's decoded text by the load rule (SplitFileLines): CR LF, lone CR and lone
  // LF each end a line, a final break adds one more, empty line, and no bytes give no lines. The
  // text's buffer becomes the list's, its breaks rewritten as CR LF in place.
  static TextLineList FromFileText(std::string text);

  int Count() const override;
  int FindLine(std::string_view line) const override;
  void DeleteLine(int index) override;
  // `line` holds no CR or LF.
  void AppendLine(std::string_view line) override;
  std::string ReadText() const override;
  void WriteText(std::string_view text) override;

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

 private:
  std::size_t LineEnd(std::size_t index) const;

  std::string text_;
  std::vector<std::size_t> starts_;
};
