// The list of lines that the run command works on.
//
// The window and `mirvak` both run the very same command over a TextLineList, the lines held as one
// text; VectorLineList holds them one string each. Lines hold no CR or LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/LineBreaks.h"

namespace mirvak {

class LineList {
 public:
  virtual ~LineList() = default;

  virtual int Count() const = 0;
  // Position of the first line equal to `line` as a whole, without regard to case; -1 if none.
  virtual int FindLine(std::string_view line) const = 0;
  virtual void DeleteLine(int index) = 0;
  virtual void AppendLine(std::string_view line) = 0;
  // All lines joined by CR LF, with no break after the last one.
  virtual std::string ReadText() const = 0;
  // Replaces all lines with `text` cut at every CR LF, lone CR and lone LF; a break at the very
  // end adds no empty line and the empty string leaves no lines. Every byte is kept, NUL included.
  virtual void WriteText(std::string_view text) = 0;

  // ReadText for a caller that is about to replace all lines: a list that holds its text in one
  // buffer may hand that over instead of a copy. The caller then gives it back unchanged
  // (ReturnText) or replaces the lines (GiveText or WriteText) before the list is used again.
  virtual std::string TakeText() { return ReadText(); }
  // Puts back the unchanged text of TakeText; a list that handed out a copy has nothing to do.
  virtual void ReturnText(std::string&& text) { (void)text; }
  // WriteText of a text the list may keep.
  virtual void GiveText(std::string&& text) { WriteText(text); }
};

// The line-list rules over a vector; the building block of the other implementations.
class VectorLineList : public LineList {
 public:
  VectorLineList() = default;
  explicit VectorLineList(std::vector<std::string> lines) : Lines(std::move(lines)) {}

  int Count() const override;
  int FindLine(std::string_view line) const override;
  void DeleteLine(int index) override;
  void AppendLine(std::string_view line) override;
  std::string ReadText() const override;
  void WriteText(std::string_view text) override;

  std::vector<std::string> Lines;
};

// Whole-line equality without regard to case, as FindLine uses it.
bool LinesEqualIgnoringCase(std::string_view a, std::string_view b);

// LinesEqualIgnoringCase against one line, for a scan over many candidate lines: the line is
// folded once, and a candidate only when its length leaves a match possible. Every FindLine uses
// it, so all line lists find the same line.
class LineMatcher {
 public:
  explicit LineMatcher(std::string_view line);
  bool Matches(std::string_view candidate);

 private:
  std::string_view line_;
  std::string key_;
  std::string candidateKey_;  // reused, so a scan allocates once
};

}  // namespace mirvak
