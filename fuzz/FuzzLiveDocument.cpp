// The live document against a fresh run: after every edit of a sequence, its statements,
// questions, answers and explanations are those of a fresh run over its text.
//
// The input: byte 0 chooses the run's budget and threads; the rest is cut at each byte 0xFF into
// the first text and then one edit each. An edit's first byte places it in the text (scaled to the
// text's length), its second says how many bytes it removes (up to 31), the rest is inserted.
// Line breaks of the texts are made CR LF and no edit splits one, as the window and the language
// server keep the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LiveDocument.h"
#include "tests/engine/LiveDocumentCheck.h"

namespace mirvak {

namespace {

// `text` with every lone CR and lone LF made CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// True when `at` lies between the CR and the LF of a line break.
bool SplitsBreak(std::string_view text, std::size_t at) {
  return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n';
}

void Check(const LiveDocument& live, std::uint64_t budget) {
  const std::string difference = mirvak_test::LiveDocumentDifference(live, budget);
  if (!difference.empty()) {
    std::fprintf(stderr, "%s\n", difference.c_str());
    std::abort();
  }
}

}  // namespace

}  // namespace mirvak

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvak;
  if (size == 0) return 0;
  const std::uint64_t kBudgets[] = {kNoRunBudget, kDefaultRunBudget, 3000, 40};
  const std::uint64_t budget = kBudgets[data[0] % 4];
  const unsigned jobs = (data[0] >> 2) % 2 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t end = input.find('\xFF', at);
    pieces.push_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }

  LiveDocument live;
  live.SetRunOptions(jobs, budget);
  live.SetText(WithCrLf(pieces[0]));
  if (!live.Update()) std::abort();
  Check(live, budget);
  for (std::size_t e = 1; e < pieces.size(); ++e) {
    const std::string_view piece = pieces[e];
    if (piece.size() < 2) continue;
    const std::string& text = live.Text();
    std::size_t offset = static_cast<std::uint8_t>(piece[0]) * (text.size() + 1) / 256;
    if (SplitsBreak(text, offset)) --offset;
    std::size_t end = std::min(text.size(), offset + static_cast<std::uint8_t>(piece[1]) % 32);
    if (SplitsBreak(text, end)) ++end;
    live.Edit(offset, end - offset, WithCrLf(piece.substr(2)));
    if (!live.Update()) std::abort();
    Check(live, budget);
  }
  return 0;
}
