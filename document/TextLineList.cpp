#include "document/TextLineList.h"

#include <cstring>
#include <optional>

#include "document/Document.h"
#include "engine/ByteScan.h"

namespace {

// Output is produced and written in pieces of about this size, so no copy of a whole large
// document is needed to write it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Spare room for a text that is about to grow: the run command appends its report to the text it
// reads, then writes the whole back. Room that is never written costs no memory.
std::size_t Headroom(std::size_t size) { return size / 4 + (std::size_t{64} << 10); }

// Where the line after the break at `at` starts: a CR followed by an LF is one break.
std::size_t AfterBreak(std::string_view text, std::size_t at) {
  return at + ((text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1);
}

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

std::size_t CountBreakBytes(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += static_cast<std::size_t>((c == '\r') | (c == '\n'));
  return count;
}

}  // namespace

TextLineList TextLineList::FromFileText(std::string text) {
  TextLineList list;
  if (text.empty()) return list;
  // Every line starts after a CR or an LF but the first, and one more is the answers marker
  // that the run command appends.
  list.starts_.reserve(CountBreakBytes(text) + 2);

  // Where each line starts once every break is CR LF, and how many bytes the lone breaks add.
  const std::size_t size = text.size();
  std::size_t added = 0;
  {
    NextByteOf<2> breaks(text, {'\r', '\n'});
    std::size_t start = 0;
    for (;;) {
      list.starts_.push_back(start + added);
      const std::size_t at = breaks.From(start);
      if (at == size) break;  // a final break leaves one empty line after it, pushed above
      start = AfterBreak(text, at);
      if (start - at == 1) ++added;
    }
  }

  // Every lone CR and lone LF becomes CR LF. Working from the end, each line moves to its new
  // place before the bytes in front of it are overwritten, so no second buffer is needed; the
  // lines in front of the first lone break stay where they are.
  if (added > 0) {
    if (text.capacity() < size + added) text.reserve(size + added + Headroom(size));
    text.resize(size + added);
    std::size_t shift = added;  // how far the current line moves
    std::size_t end = size;     // the end of the current line in the old layout
    for (std::size_t i = list.starts_.size() - 1; shift > 0; --i) {
      const std::size_t start = list.starts_[i];
      const std::size_t oldStart = start - shift;
      std::memmove(text.data() + start, text.data() + oldStart, end - oldStart);
      // The break in front of the line, still as it was: CR LF, or a lone CR or LF.
      const bool crLf = oldStart >= 2 && text[oldStart - 1] == '\n' && text[oldStart - 2] == '\r';
      text[start - 2] = '\r';
      text[start - 1] = '\n';
      if (!crLf) --shift;
      end = oldStart - (crLf ? 2 : 1);
    }
  }
  list.text_ = std::move(text);
  return list;
}

int TextLineList::Count() const { return static_cast<int>(starts_.size()); }

std::size_t TextLineList::LineEnd(std::size_t index) const {
  return index + 1 < starts_.size() ? starts_[index + 1] - 2 : text_.size();
}

std::string_view TextLineList::Line(int index) const {
  const auto i = static_cast<std::size_t>(index);
  return std::string_view(text_).substr(starts_[i], LineEnd(i) - starts_[i]);
}

int TextLineList::FindLine(std::string_view line) const {
  LineMatcher matcher(line);
  for (int i = 0; i < Count(); ++i) {
    if (matcher.Matches(Line(i))) return i;
  }
  return -1;
}

void TextLineList::DeleteLine(int index) {
  const auto i = static_cast<std::size_t>(index);
  if (i + 1 == starts_.size()) {
    // The last line goes with the break in front of it.
    text_.resize(i == 0 ? 0 : starts_[i] - 2);
    starts_.pop_back();
    return;
  }
  // A line in the middle goes with the break after it.
  const std::size_t removed = starts_[i + 1] - starts_[i];
  text_.erase(starts_[i], removed);
  for (std::size_t k = i + 1; k < starts_.size(); ++k) starts_[k] -= removed;
  starts_.erase(starts_.begin() + index);
}

void TextLineList::AppendLine(std::string_view line) {
  if (!starts_.empty()) text_.append("\r\n");
  starts_.push_back(text_.size());
  text_.append(line);
}

std::string TextLineList::ReadText() const {
  std::string text;
  text.reserve(text_.size() + Headroom(text_.size()));
  text.append(text_);
  return text;
}

void TextLineList::WriteText(std::string_view text) {
  if (!text_.empty() && text.data() >= text_.data() && text.data() < text_.data() + text_.size()) {
    WriteText(std::string(text));  // a part of the list's own text, which is about to change
    return;
  }
  text_.clear();
  starts_.clear();
  if (text_.capacity() < text.size()) text_.reserve(text.size() + Headroom(text.size()));
  NextByteOf<2> breaks(text, {'\r', '\n'});
  std::size_t start = 0;
  while (start < text.size()) {
    starts_.push_back(text_.size());
    const std::size_t at = breaks.From(start);
    text_.append(text.substr(start, at - start));
    if (at == text.size()) break;
    start = AfterBreak(text, at);
    if (start < text.size()) text_.append("\r\n");  // a final break adds no line
  }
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
                              TextEncoding encoding, std::string& error) const {
  if (!CheckEncodable(encoding, error)) return false;
  return WriteEncodableLines(write, lineBreak, encoding);
}

bool TextLineList::WriteEncodableLines(const ByteWriter& write, std::string_view lineBreak,
                                       TextEncoding encoding) const {
  const std::string_view mark = ByteOrderMark(encoding);
  if (!mark.empty() && !write(mark)) return false;
  if (starts_.empty()) return true;
  // UTF-8 text goes out as it is held: it may be cut anywhere.
  const bool asHeld = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark;
  if (asHeld && lineBreak == "\r\n") return write(text_) && write(lineBreak);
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
    chunk.append(line).append(lineBreak);
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 2);
    if (chunk.size() >= kChunkBytes && !flush()) return false;
  }
  return flush();
}
