/*
 * Tries the units from smallest to largest and returns at the first whose rounded figure stays
 * under its limit; negative time reads "0.0 ms".
 */
#include "app/Duration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirvak {

QString DurationText(std::chrono::nanoseconds elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  // Rounded to what is shown first, so that 9.96 ms reads "10 ms" and not "10.0 ms".
  const double tenthsOfMs = std::round(std::max(ms, 0.0) * 10.0) / 10.0;
  if (tenthsOfMs < 10.0) return QStringLiteral("%1 ms").arg(QString::number(tenthsOfMs, 'f', 1));
  const double wholeMs = std::round(ms);
  if (wholeMs < 1000.0) return QStringLiteral("%1 ms").arg(QString::number(wholeMs, 'f', 0));
  // 59,960 ms rounds to 60.0 here, so it falls through and reads "1 min 0 s".
  const double tenthsOfS = std::round(ms / 100.0) / 10.0;
  if (tenthsOfS < 60.0) return QStringLiteral("%1 s").arg(QString::number(tenthsOfS, 'f', 1));
  const auto seconds = static_cast<std::int64_t>(std::llround(ms / 1000.0));
  return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

}  // namespace mirvak
