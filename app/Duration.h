// How long something took, as people read it in a status bar: "5.3 ms", "840 ms", "27.7 s",
// "2 min 5 s". Three figures at most below a minute, so the eye takes in the size at once.
//
// Every duration the window shows is written here; the figures never depend on the locale.
#pragma once

#include <QString>
#include <chrono>

namespace mirvak {

// `elapsed` in the largest unit that keeps it at one figure or more: tenths of a millisecond
// below 10 ms, whole milliseconds below a second, tenths of a second below a minute, then whole
// minutes and seconds. A figure that rounds up to the next unit is written in that unit.
QString DurationText(std::chrono::nanoseconds elapsed);

}  // namespace mirvak
