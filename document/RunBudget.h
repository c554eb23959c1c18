// The run's work budget as a person writes it: a whole number of steps, optionally followed by k,
// M or G (a thousand, a million, a billion), and 0 for no budget. mirvak's --budget and the
// window's setting read and show it alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvak {

// The budget `text` names (kNoRunBudget for "0"); nothing when it names none: a sign, spaces,
// another suffix, or a number too large.
std::optional<std::uint64_t> ParseRunBudget(std::string_view text);

// `budget` as ParseRunBudget reads it back, with the largest suffix that divides it: "1G", "500M",
// "12345", "0" for no budget.
std::string RunBudgetText(std::uint64_t budget);

}  // namespace mirvak
