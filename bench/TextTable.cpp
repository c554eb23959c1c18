/*
 * Render measures the widest cell under each header first, then writes headers, rule and rows with
 * those widths, so nothing is laid out until all rows are known.
 */
#include "bench/TextTable.h"

#include <algorithm>

namespace mirvak {

namespace {

// Width on a terminal: one column per UTF-8 character (every cell is made of characters that
// take one column each).
std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: the two bytes C3 A9 count
    // once.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void AppendRow(std::string& out, const std::vector<std::string>& cells,
               const std::vector<std::size_t>& widths) {
  out.append("|");
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::string& cell = i < cells.size() ? cells[i] : std::string();
    out.append(" ");
    out.append(cell);
    // Render's widths cover every printed cell, so this unsigned subtraction cannot wrap.
    out.append(widths[i] - Width(cell) + 1, ' ');
    out.append("|");
  }
  out.append("\n");
}

}  // namespace

void TextTable::AddRow(std::vector<std::string> cells) {
  // Never shortens a row: Render indexes up to the header count, and cells past it are stored but
  // not printed.
  cells.resize(std::max(cells.size(), headers_.size()));
  rows_.push_back(std::move(cells));
}

std::string TextTable::Render() const {
  std::vector<std::size_t> widths(headers_.size(), 3);
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    widths[i] = std::max(widths[i], Width(headers_[i]));
    for (const auto& row : rows_) widths[i] = std::max(widths[i], Width(row[i]));
  }
  std::string out;
  AppendRow(out, headers_, widths);
  out.append("|");
  for (std::size_t width : widths) {
    // Two extra dashes match the spaces around a cell: width 3 gives 5.
    out.append(width + 2, '-');
    out.append("|");
  }
  out.append("\n");
  for (const auto& row : rows_) AppendRow(out, row, widths);
  return out;
}

}  // namespace mirvak
