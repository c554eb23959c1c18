// Shared pieces of the document tests: a readable rendering of lines, and a scratch folder that is
// removed with everything in it when the test ends.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/TextLineList.h"
#include "tests/engine/EngineTestSupport.h"  // Visible

namespace mirvak {

namespace mirvak_test {

// Lines as "[a][][b]", each made visible.
inline std::string RenderLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += '[';
    out += Visible(line);
    out += ']';
  }
  return out;
}

inline std::string RenderLines(const TextLineList& lines) { return RenderLines(lines.AllLines()); }

// A fresh folder under the system's temporary folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirvak-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace mirvak_test

}  // namespace mirvak
