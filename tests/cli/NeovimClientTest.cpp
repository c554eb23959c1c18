// mirvak lsp under a real client: Neovim's built-in LSP client, driven headless by
// tests/cli/neovim-client.lua, and every result compared with what mirvak itself says.
// Skipped, with the reason, where Neovim is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/MirvakProcess.h"

namespace mirvak {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder) / program;
    if (!folder.empty() && fs::exists(candidate)) return candidate.string();
  }
  return {};
}

std::string JoinLines(const json& lines) {
  std::string text;
  for (const json& line : lines) text += line.get<std::string>() + "\n";
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The cat is a character outside the BMP (four bytes, two UTF-16 code units), the e of "cafés"
// one with an accent (two bytes, one code unit); "cafés." is a one-word statement, a warning.
const std::string kDocument =
    "\xF0\x9F\x90\xB1 are cats.\n"
    "cats are mammals.\n"
    "mammals are animals.\n"
    "caf\xC3\xA9s.\n"
    "are \xF0\x9F\x90\xB1 animals? are cats animals? are animals caf\xC3\xA9s?\n";
constexpr int kQuestionLine = 5;  // 1-based, as Neovim's cursor counts
constexpr int kWordByte = 22;     // "cats" in the second question, in bytes

TEST(NeovimClient, DrivesTheServerAndAgreesWithMirvak) {
  const std::string nvim = FindOnPath("nvim");
  if (nvim.empty()) GTEST_SKIP() << "Neovim (nvim) is not installed: the Debian package neovim";
  const fs::path folder = fs::temp_directory_path() / ("mirvak-neovim-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path document = folder / "animals.mirvak";
  const fs::path result = folder / "result.json";
  WriteFile(document, kDocument);

  ProcessOptions options;
  options.WorkingDirectory = folder;
  const ProcessResult run = RunProcess(
      "/usr/bin/env",
      {"HOME=" + folder.string(), "XDG_CONFIG_HOME=" + folder.string(),
       "XDG_DATA_HOME=" + folder.string(), "XDG_STATE_HOME=" + folder.string(),
       "MIRVAK=" MIRVAK_BINARY, "MIRVAK_DOCUMENT=" + document.string(),
       "MIRVAK_RESULT=" + result.string(), "MIRVAK_QUESTION_LINE=" + std::to_string(kQuestionLine),
       "MIRVAK_QUESTION_BYTE=0", "MIRVAK_WORD_BYTE=" + std::to_string(kWordByte),
       "MIRVAK_NEW_NAME=kittens", nvim, "--headless", "--clean", "-n", "-c",
       "luafile " MIRVAK_SOURCE_DIR "/tests/cli/neovim-client.lua"},
      {}, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
  const json results = json::parse(ReadFile(result));
  for (const json& step : results["steps"]) {
    EXPECT_TRUE(step["ok"].get<bool>()) << step["name"] << ": " << step["problem"];
  }

  // Diagnostics: the warnings of --check, where --check puts them.
  const json check = json::parse(RunProcess(MIRVAK_BINARY, {"--check", "--json", document.string()},
                                            {}, {}).Out);
  ASSERT_EQ(results["diagnostics"].size(), check.size()) << results["diagnostics"].dump();
  for (std::size_t i = 0; i < check.size(); ++i) {
    EXPECT_EQ(results["diagnostics"][i]["message"], check[i]["message"]);
    EXPECT_EQ(results["diagnostics"][i]["code"], check[i]["code"]);
    EXPECT_EQ(results["shown"][i]["line"], check[i]["line"].get<int>() - 1);
  }

  // The answers, as --answers gives them, in the inlay hints and the code lenses.
  const ProcessResult answers = RunProcess(MIRVAK_BINARY, {"--answers", document.string()}, {}, {});
  std::vector<std::string> verdicts;
  std::istringstream answerLines(answers.Out);
  for (std::string line; std::getline(answerLines, line);) {
    verdicts.push_back(line.substr(line.rfind(" - ") + 3));
  }
  ASSERT_EQ(verdicts.size(), 3u) << answers.Out;
  ASSERT_EQ(results["inlay_hints"].size(), verdicts.size());
  ASSERT_EQ(results["code_lenses"].size(), verdicts.size());
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    EXPECT_EQ(results["inlay_hints"][i]["label"], "- " + verdicts[i]);
    EXPECT_EQ(results["inlay_hints"][i]["line"], kQuestionLine - 1);
    EXPECT_EQ(results["code_lenses"][i], verdicts[i]);
  }
  // After "are 🐱 animals?": four code units, two for the cat, nine.
  EXPECT_EQ(results["inlay_hints"][0]["character"], 15);

  // The hover on the first question holds its explanation as --explain gives it.
  const std::string explained =
      RunProcess(MIRVAK_BINARY, {"--answers", "--explain", document.string()}, {}, {}).Out;
  const std::size_t first = explained.find('\n') + 1;
  const std::string explanation =
      explained.substr(first, explained.find("\n", explained.find("states", first)) + 1 - first);
  ASSERT_NE(explanation.find("    rule: "), std::string::npos) << explained;
  const std::string hover = results["question_hover"].get<std::string>();
  EXPECT_NE(hover.find("is answered **" + verdicts[0] + "**"), std::string::npos) << hover;
  EXPECT_NE(hover.find(explanation), std::string::npos) << hover << "\n---\n" << explanation;
  EXPECT_NE(results["word_hover"].get<std::string>().find("line 2 \"cats are mammals.\""),
            std::string::npos)
      << results["word_hover"];

  const json& completion = results["completion"];
  EXPECT_EQ(completion, json::parse("[\"cats\", \"caf\xC3\xA9s\"]")) << completion.dump();
  // The definition of "cats": the statement on line 2.
  EXPECT_EQ(results["definition"], json::parse("[2, 0]"));

  const std::string renamed = Replaced(kDocument, "cats", "kittens");
  EXPECT_EQ(JoinLines(results["renamed"]), renamed);

  // The code action gives the buffer what mirvak --in-place writes into the file.
  EXPECT_EQ(results["action_title"], "Write answers");
  const fs::path written = folder / "written.mirvak";
  WriteFile(written, renamed);
  ASSERT_EQ(RunProcess(MIRVAK_BINARY, {"-i", written.string()}, {}, {}).ExitCode, 0);
  EXPECT_EQ(JoinLines(results["answered"]), ReadFile(written));
  fs::remove_all(folder);
}

}  // namespace

}  // namespace mirvak
