// What the window shows of the engine's and the document's words: their UTF-8 as Qt text, and a
// count with its noun ("1 line", "3 questions").
#pragma once

#include <QLatin1String>
#include <QString>
#include <cstddef>
#include <string_view>

namespace mirvak {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString CountOf(std::size_t count, const char* singular, const char* plural) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

}  // namespace mirvak
