// A table of text cells printed as an aligned Markdown table, so the benchmark's output can be
// read on a terminal and pasted into a README as it stands.
#pragma once

#include <string>
#include <vector>

namespace mirvak {

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> headers) : headers_(std::move(headers)) {}

  // A row with fewer cells than headers is padded with empty cells.
  void AddRow(std::vector<std::string> cells);

  std::string Render() const;

 private:
  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace mirvak
