#include "cli/OpenDocument.h"

#include <algorithm>
#include <cassert>

#include "base/ByteScan.h"
#include "base/LineBreaks.h"

namespace mirvak {

namespace {

// The end of the line that starts at `starts[line]`, before its line break.
std::size_t LineEnd(std::string_view text, const std::vector<std::size_t>& starts,
                    std::size_t line) {
  if (line + 1 >= starts.size()) return text.size();
  std::size_t end = starts[line + 1];
  if (end > starts[line] && text[end - 1] == '\n') --end;
  if (end > starts[line] && text[end - 1] == '\r') --end;
  return end;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A lead byte of four gives a character outside the BMP, two UTF-16 code units.
std::size_t Utf16Units(char lead) { return static_cast<unsigned char>(lead) >= 0xF0 ? 2 : 1; }

}  // namespace

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (char c : text) {
    if (!IsContinuationByte(c)) units += Utf16Units(c);
  }
  return units;
}

OpenDocument::OpenDocument(std::string text, long version) : Version(version) {
  ChangeAll(std::move(text));
}

void OpenDocument::ChangeAll(std::string text) {
  clientText_ = std::move(text);
  live_.SetText(LiveText(FindLineStarts()));
}

void OpenDocument::Change(TextPosition start, TextPosition end, std::string_view text) {
  std::size_t from = OffsetIn(clientText_, clientLineStarts_, start);
  std::size_t to = OffsetIn(clientText_, clientLineStarts_, end);
  if (to < from) std::swap(from, to);
  clientText_.replace(from, to - from, text);
  // The live text is brought to the new one by comparing them, not from the client's range: a CR
  // typed before an LF (or taken from one) merges or parts line breaks beyond that range.
  const std::string after = LiveText(FindLineStarts());
  live_.EditTo(after);
  assert(live_.Text() == after);
}

bool OpenDocument::FindLineStarts() {
  // One walk over the client's text finds the lines of both texts: each line break before a line
  // moves its start in the live text by the bytes it gains as CR LF, one for a lone CR or LF.
  // Counted first, sixteen bytes at a time, so that the tables are made once at their size.
  const std::size_t lines = CountLineBreaks(clientText_) + 1;
  clientLineStarts_.clear();
  clientLineStarts_.reserve(lines);
  clientLineStarts_.push_back(0);
  liveLineStarts_.clear();
  liveLineStarts_.reserve(lines);
  liveLineStarts_.push_back(0);
  std::size_t gained = 0;
  // Only a CR or an LF begins a line break: the scan jumps from one to the next.
  NextByteOf<2> breaks(clientText_, {'\r', '\n'});
  for (std::size_t at = breaks.From(0); at < clientText_.size(); at = breaks.From(at)) {
    const std::size_t length = LineBreakLength(clientText_, at);
    gained += kCrLf.size() - length;
    at += length;
    clientLineStarts_.push_back(at);
    liveLineStarts_.push_back(at + gained);
  }
  return gained == 0;
}

std::string OpenDocument::LiveText(bool allCrLf) const {
  if (allCrLf) return clientText_;
  // Each line copied whole to its place, then CR LF: the live text's line starts give both.
  const std::size_t lines = clientLineStarts_.size();
  const std::size_t size = liveLineStarts_.back() + (clientText_.size() - clientLineStarts_.back());
  std::string live;
  live.reserve(size);
  for (std::size_t line = 0; line + 1 < lines; ++line) {
    const std::size_t length = liveLineStarts_[line + 1] - kCrLf.size() - liveLineStarts_[line];
    live.append(clientText_, clientLineStarts_[line], length);
    live.append(kCrLf);
  }
  live.append(clientText_, clientLineStarts_.back());
  assert(live.size() == size);
  return live;
}

std::size_t OpenDocument::OffsetIn(std::string_view text, const std::vector<std::size_t>& starts,
                                   TextPosition position) {
  if (position.Line >= starts.size()) return text.size();
  std::size_t at = starts[position.Line];
  const std::size_t end = LineEnd(text, starts, position.Line);
  std::size_t units = 0;
  while (at < end && units < position.Character) {
    units += Utf16Units(text[at]);
    ++at;
    while (at < end && IsContinuationByte(text[at])) ++at;
  }
  return at;
}

std::size_t OpenDocument::OffsetOf(TextPosition position) const {
  return OffsetIn(live_.Text(), liveLineStarts_, position);
}

std::size_t OpenDocument::LineOf(std::size_t offset) const {
  return static_cast<std::size_t>(
      std::upper_bound(liveLineStarts_.begin(), liveLineStarts_.end(), offset) -
      liveLineStarts_.begin() - 1);
}

TextPosition OpenDocument::PositionOf(std::size_t offset) const {
  const std::string& text = live_.Text();
  offset = std::min(offset, text.size());
  const std::size_t line = LineOf(offset);
  const std::size_t start = liveLineStarts_[line];
  return TextPosition{line, Utf16Length(std::string_view(text).substr(start, offset - start))};
}

}  // namespace mirvak
