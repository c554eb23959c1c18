#include "document/TextLineList.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

#include "base/LineBreaks.h"
#include "document/Document.h"
#include "document/LineList.h"

namespace mirvak {

namespace {

// Output is produced and written in pieces of about this size, so no copy of a whole large
// document is needed to write it. A piece small enough to stay in the cache is reused from there,
// instead of touching a megabyte of fresh pages for each one.
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the longest prefix of `text` of at most `limit` bytes that does not cut a UTF-8
// sequence in two; 0 when `text` is not UTF-8 there (more than three continuation bytes in a row).
// Pieces cut this way are each valid UTF-8 exactly when the whole is, so each can be encoded alone.
std::size_t WholeCharacters(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t length = limit;
  for (int back = 0; back < 4; ++back) {
    if (!IsContinuationByte(text[length])) return length;
    if (length == 0) return 0;
    --length;
  }
  return 0;
}

}  // namespace

std::size_t TextLineList::Headroom(std::size_t size) { return size / 4 + (std::size_t{64} << 10); }

TextLineList TextLineList::FromFileText(std::string text) {
  TextLineList list;
  if (text.empty()) return list;
  // A final break leaves one empty line after it.
  list.count_ = MakeLineBreaksCrLf(text, Headroom(text.size())) + 1;
  list.text_ = std::move(text);
  return list;
}

TextLineList::TextLineList(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) AppendLine(line);
}

int TextLineList::Count() const { return static_cast<int>(count_); }

std::size_t TextLineList::LineStart(std::size_t index) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text_.find('\r', start) + 2;
  return start;
}

std::string_view TextLineList::Line(int index) const {
  const std::size_t start = LineStart(static_cast<std::size_t>(index));
  const std::size_t end = std::min(text_.find('\r', start), text_.size());
  return std::string_view(text_).substr(start, end - start);
}

std::string_view TextLineList::LastLine() const {
  assert(count_ > 0);
  const std::size_t end = text_.rfind('\r');
  return end == std::string::npos ? std::string_view(text_)
                                  : std::string_view(text_).substr(end + 2);
}

std::string_view TextLineList::TextFromLine(int index) const {
  assert(index >= 0 && static_cast<std::size_t>(index) <= count_);
  if (static_cast<std::size_t>(index) == count_) return {};
  return std::string_view(text_).substr(LineStart(static_cast<std::size_t>(index)));
}

std::vector<std::string> TextLineList::AllLines() const {
  std::vector<std::string> lines;
  lines.reserve(count_);
  std::size_t start = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const std::size_t end = std::min(text_.find('\r', start), text_.size());
    lines.emplace_back(text_, start, end - start);
    start = end + 2;
  }
  return lines;
}

int TextLineList::FindLine(std::string_view line) const {
  LineMatcher matcher(line);
  std::size_t start = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const std::size_t end = std::min(text_.find('\r', start), text_.size());
    if (matcher.Matches(std::string_view(text_).substr(start, end - start))) {
      return static_cast<int>(i);
    }
    start = end + 2;
  }
  return -1;
}

void TextLineList::DeleteLine(int index) {
  const auto i = static_cast<std::size_t>(index);
  assert(i < count_);
  if (i + 1 == count_) {
    // The last line goes with the break in front of it.
    text_.resize(i == 0 ? 0 : text_.rfind('\r'));
  } else {
    // A line in the middle goes with the break after it.
    const std::size_t start = LineStart(i);
    text_.erase(start, text_.find('\r', start) + 2 - start);
  }
  --count_;
}

void TextLineList::AppendLine(std::string_view line) {
  if (count_ != 0) text_.append(kCrLf);
  text_.append(line);
  ++count_;
}

std::string TextLineList::ReadText() const {
  std::string text;
  text.reserve(text_.size() + Headroom(text_.size()));
  text.append(text_);
  return text;
}

std::string TextLineList::TakeText() {
  // Moved out as it is: the streamed run only reads it, and the held run sizes it for its report
  // itself, so room made here would be a copy of the whole text for nothing.
  return std::move(text_);
}

void TextLineList::ReturnText(std::string&& text) { text_ = std::move(text); }

void TextLineList::WriteText(std::string_view text) {
  std::string copy;
  copy.reserve(text.size() + Headroom(text.size()));
  copy.append(text);
  GiveText(std::move(copy));
}

void TextLineList::GiveText(std::string&& text) {
  // A break at the very end adds no line.
  const bool finalBreak = FinalLineBreakLength(text) != 0;
  const std::size_t breaks = MakeLineBreaksCrLf(text, Headroom(text.size()));
  count_ = text.empty() ? 0 : breaks + (finalBreak ? 0 : 1);
  if (finalBreak) text.resize(text.size() - 2);
  text_ = std::move(text);
}

bool TextLineList::CheckEncodable(TextEncoding encoding, std::string& error) const {
  if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark) return true;
  std::string_view rest = text_;
  while (!rest.empty()) {
    const std::size_t length = WholeCharacters(rest, kChunkBytes);
    if (length == 0 || !EncodeText(rest.substr(0, length), encoding)) {
      error = CannotEncodeMessage(encoding);
      return false;
    }
    rest.remove_prefix(length);
  }
  return true;
}

bool TextLineList::WriteLines(const ByteWriter& write, std::string_view lineBreak,
                              TextEncoding encoding, std::string& error,
                              bool breakAfterLast) const {
  if (!CheckEncodable(encoding, error)) return false;
  return WriteEncodableLines(write, lineBreak, encoding, breakAfterLast);
}

bool TextLineList::WriteEncodableLines(const ByteWriter& write, std::string_view lineBreak,
                                       TextEncoding encoding, bool breakAfterLast) const {
  const std::string_view mark = ByteOrderMark(encoding);
  if (!mark.empty() && !write(mark)) return false;
  return WriteEncodableLinesWithoutMark(write, lineBreak, encoding, breakAfterLast);
}

bool TextLineList::WriteEncodableLinesWithoutMark(const ByteWriter& write,
                                                  std::string_view lineBreak, TextEncoding encoding,
                                                  bool breakAfterLast) const {
  if (count_ == 0) return true;
  const std::string_view lastBreak = breakAfterLast ? lineBreak : std::string_view();
  // UTF-8 text goes out as it is held: it may be cut anywhere.
  const bool asHeld = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark;
  if (asHeld && lineBreak == kCrLf) return write(text_) && (lastBreak.empty() || write(lastBreak));
  std::string chunk;
  chunk.reserve(kChunkBytes + lineBreak.size());
  const auto flush = [&]() {
    bool written;
    if (asHeld) {
      written = write(chunk);
    } else {
      // The text was checked, and a piece of whole characters encodes as the whole does.
      const std::optional<std::string> encoded = EncodeText(chunk, encoding);
      written = encoded && write(*encoded);
    }
    chunk.clear();
    return written;
  };
  // Every CR in the text starts the CR LF between two lines.
  std::string_view rest = text_;
  for (;;) {
    const std::size_t at = rest.find('\r');
    std::string_view line = rest.substr(0, at);
    while (line.size() > kChunkBytes - chunk.size()) {
      // A UTF-8 output may be cut anywhere; an encoded one between characters only.
      const std::size_t room = kChunkBytes - chunk.size();
      std::size_t length = asHeld ? room : WholeCharacters(line, room);
      if (length == 0 && chunk.empty()) length = room;  // not UTF-8 there: nothing to keep whole
      chunk.append(line.substr(0, length));
      line.remove_prefix(length);
      if (!flush()) return false;
    }
    chunk.append(line).append(at == std::string_view::npos ? lastBreak : lineBreak);
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 2);
    if (chunk.size() >= kChunkBytes && !flush()) return false;
  }
  return flush();
}

}  // namespace mirvak
