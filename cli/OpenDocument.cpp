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

// Where the lines of a client's text start, in it and in its live text (every break as CR LF).
struct LineStarts {
  std::vector<std::size_t> Client;
  std::vector<std::size_t> Live;
};

// The line starts of `client`, the first at 0; a break at its very end starts a line at its end.
LineStarts FindLineStarts(std::string_view client) {
  // Counted first, sixteen bytes at a time, so that the tables are made once at their size.
  const std::size_t lines = CountLineBreaks(client) + 1;
  LineStarts starts;
  starts.Client.reserve(lines);
  starts.Live.reserve(lines);
  starts.Client.push_back(0);
  starts.Live.push_back(0);
  // One walk finds the lines of both texts: each break before a line moves its start in the live
  // text by the bytes it gains as CR LF, one for a lone CR or LF. Only a CR or an LF begins a
  // break: the scan jumps from one to the next.
  std::size_t gained = 0;
  NextByteOf<2> breaks(client, {'\r', '\n'});
  for (std::size_t at = breaks.From(0); at < client.size(); at = breaks.From(at)) {
    const std::size_t length = LineBreakLength(client, at);
    gained += kCrLf.size() - length;
    at += length;
    starts.Client.push_back(at);
    starts.Live.push_back(at + gained);
  }
  return starts;
}

// The live text of `client`, whose lines start at `starts`.
std::string LiveTextOf(std::string_view client, const LineStarts& starts) {
  // No break gained a byte: they are all CR LF already.
  if (starts.Live.back() == starts.Client.back()) return std::string(client);
  // Each line copied whole to its place, then CR LF: the live line starts give both.
  const std::size_t lines = starts.Client.size();
  const std::size_t size = starts.Live.back() + (client.size() - starts.Client.back());
  std::string live;
  live.reserve(size);
  for (std::size_t line = 0; line + 1 < lines; ++line) {
    const std::size_t length = starts.Live[line + 1] - kCrLf.size() - starts.Live[line];
    live.append(client.substr(starts.Client[line], length));
    live.append(kCrLf);
  }
  live.append(client.substr(starts.Client.back()));
  assert(live.size() == size);
  return live;
}

// Replaces the entries [first, end) of `starts` by `region`'s, which count from `begin`, and moves
// the entries after them, which counted from `oldEnd`, to count from `newEnd`.
void SpliceStarts(std::vector<std::size_t>& starts, std::size_t first, std::size_t end,
                  std::vector<std::size_t>& region, std::size_t begin, std::size_t oldEnd,
                  std::size_t newEnd) {
  for (std::size_t i = end; i < starts.size(); ++i) starts[i] = starts[i] - oldEnd + newEnd;
  for (std::size_t& start : region) start += begin;
  starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(first),
               starts.begin() + static_cast<std::ptrdiff_t>(end));
  starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(first), region.begin(), region.end());
}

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
  LineStarts starts = FindLineStarts(clientText_);
  live_.SetText(LiveTextOf(clientText_, starts));
  clientLineStarts_ = std::move(starts.Client);
  liveLineStarts_ = std::move(starts.Live);
}

void OpenDocument::Change(TextPosition start, TextPosition end, std::string_view text) {
  std::size_t from = OffsetIn(clientText_, clientLineStarts_, start);
  std::size_t to = OffsetIn(clientText_, clientLineStarts_, end);
  if (to < from) std::swap(from, to);
  // The lines that the edit may change, made again from the client's text: from the line before
  // `from`'s, whose lone CR an LF typed at the start of the next line joins, through `to`'s line,
  // whose break an edit that ends in a CR (or that brings a CR next to it) may join. The bytes
  // around the region's ends are not edited, so its ends start lines before and after the edit.
  const auto clientLineOf = [this](std::size_t offset) {
    return static_cast<std::size_t>(
        std::upper_bound(clientLineStarts_.begin(), clientLineStarts_.end(), offset) -
        clientLineStarts_.begin() - 1);
  };
  const std::size_t lines = clientLineStarts_.size();
  const std::size_t fromLine = clientLineOf(from);
  const std::size_t firstLine = fromLine > 0 ? fromLine - 1 : 0;
  const std::size_t endLine = clientLineOf(to) + 1;
  const bool toEnd = endLine == lines;
  const std::size_t clientBegin = clientLineStarts_[firstLine];
  const std::size_t clientEnd = toEnd ? clientText_.size() : clientLineStarts_[endLine];
  const std::size_t liveBegin = liveLineStarts_[firstLine];
  const std::size_t liveEnd = toEnd ? live_.Text().size() : liveLineStarts_[endLine];

  clientText_.replace(from, to - from, text);
  const std::size_t newClientEnd = clientEnd - (to - from) + text.size();
  const std::string_view region =
      std::string_view(clientText_).substr(clientBegin, newClientEnd - clientBegin);
  LineStarts starts = FindLineStarts(region);
  const std::string live = LiveTextOf(region, starts);
  if (!toEnd) {
    // The region ends with a break, where line `endLine` starts: a line after the region's.
    assert(starts.Client.back() == region.size());
    starts.Client.pop_back();
    starts.Live.pop_back();
  }
  live_.Edit(liveBegin, liveEnd - liveBegin, live);
  SpliceStarts(clientLineStarts_, firstLine, endLine, starts.Client, clientBegin, clientEnd,
               newClientEnd);
  SpliceStarts(liveLineStarts_, firstLine, endLine, starts.Live, liveBegin, liveEnd,
               liveBegin + live.size());
  assert(MatchesClientText());
}

bool OpenDocument::MatchesClientText() const {
  const LineStarts starts = FindLineStarts(clientText_);
  return clientLineStarts_ == starts.Client && liveLineStarts_ == starts.Live &&
         live_.Text() == LiveTextOf(clientText_, starts);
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
