// A document that a language client has open: its text as the client holds it, the live document
// that answers it, and the translation between the client's positions and the live text's offsets.
//
// The client counts lines by CR LF, lone CR and lone LF, and characters in UTF-16 code units; the
// live document holds the same lines joined by CR LF (the run's text) in UTF-8. The lines are the
// same in both, so a line number is one line in both texts and a column is a column of the same
// line. An edit is made on the client's text, whose line breaks decide how lines merge; the few
// whole lines it may have changed are made again and handed to the live document as one edit, so
// a keystroke costs no walk over the whole text.
//
// Invariants: live().Text() is ClientText() with every line break written as CR LF, and the
// tables of line starts are those of the two texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LiveDocument.h"

namespace mirvak {

// A place as the protocol gives it: 0-based line, and 0-based character in UTF-16 code units.
struct TextPosition {
  std::size_t Line = 0;
  std::size_t Character = 0;
};

class OpenDocument {
 public:
  OpenDocument(std::string text, long version);

  // Replaces [start, end) by `text`; a position past its line's end stands at that end, and past
  // the last line at the end of the text.
  void Change(TextPosition start, TextPosition end, std::string_view text);
  // Replaces the whole text.
  void ChangeAll(std::string text);

  const std::string& ClientText() const { return clientText_; }
  LiveDocument& Live() { return live_; }
  const LiveDocument& Live() const { return live_; }
  long Version = 0;

  // The place of byte `offset` of the live text, and the live text's offset of a place.
  TextPosition PositionOf(std::size_t offset) const;
  std::size_t OffsetOf(TextPosition position) const;
  // The line (0-based) that holds byte `offset` of the live text, and where a line starts there.
  std::size_t LineOf(std::size_t offset) const;
  std::size_t LineStart(std::size_t line) const { return liveLineStarts_[line]; }
  std::size_t LineCount() const { return liveLineStarts_.size(); }

 private:
  // The offset of `position` in `text`, whose lines start at `starts`.
  static std::size_t OffsetIn(std::string_view text, const std::vector<std::size_t>& starts,
                              TextPosition position);
  // Whether the live text and both tables of line starts are those of the client's text made
  // afresh: what an edit keeps true while it remakes only the lines it touched.
  bool MatchesClientText() const;

  std::string clientText_;
  std::vector<std::size_t> clientLineStarts_;
  std::vector<std::size_t> liveLineStarts_;
  LiveDocument live_;
};

// The UTF-16 code units of the UTF-8 `text`: one per character, two for one outside the BMP.
std::size_t Utf16Length(std::string_view text);

}  // namespace mirvak
