/*
 * Converts a step budget between its written form and a number, with kNoRunBudget written as 0.
 */
#include "document/RunBudget.h"

#include <charconv>

#include "engine/Reasoner.h"

namespace mirvak {

namespace {

struct Suffix {
  char letter;
  std::uint64_t scale;
};
// Largest first, so RunBudgetText stops at the largest divisor: 1500000 fails G and M, then gives
// "1500k".
constexpr Suffix kSuffixes[] = {{'G', 1'000'000'000}, {'M', 1'000'000}, {'k', 1'000}};

}  // namespace

std::optional<std::uint64_t> ParseRunBudget(std::string_view text) {
  std::uint64_t scale = 1;
  for (const Suffix& suffix : kSuffixes) {
    if (!text.empty() && text.back() == suffix.letter) {
      scale = suffix.scale;
      text.remove_suffix(1);
      break;
    }
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The text is all digits by now, so an error here means a number too large for 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The largest budget is one below "none", which stands for no budget at all.
  if (parsed > (kNoRunBudget - 1) / scale) return std::nullopt;
  // The bound above keeps this product from overflowing. Zero with a suffix, such as "0k", also
  // means no budget.
  return parsed == 0 ? kNoRunBudget : parsed * scale;
}

std::string RunBudgetText(std::uint64_t budget) {
  if (budget == kNoRunBudget) return "0";
  for (const Suffix& suffix : kSuffixes) {
    if (budget % suffix.scale == 0) return std::to_string(budget / suffix.scale) + suffix.letter;
  }
  return std::to_string(budget);
}

}  // namespace mirvak
