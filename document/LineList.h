// Whole lines compared without regard to case: how the run command, the window and the document
// check find the answers marker among a document's lines. Lines hold no CR or LF.
#pragma once

#include <string>
#include <string_view>

namespace mirvak {

// Whole-line equality without regard to case, as FindLine uses it.
bool LinesEqualIgnoringCase(std::string_view a, std::string_view b);

// LinesEqualIgnoringCase against one line, for a scan over many candidate lines: the line is
// folded once, and a candidate only when its length leaves a match possible. TextLineList's
// FindLine uses it.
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
