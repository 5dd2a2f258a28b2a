// The commands' aligned tables (see text_table.h).
#include "text_table.h"

#include <algorithm>

namespace ps::cli {
namespace {

// Display width in terminal columns, counting a UTF-8 sequence as one.
std::size_t Columns(const std::string& text) {
  std::size_t n = 0;
  // Continuation bytes (10xxxxxx) add nothing, so a two-byte "é" counts as 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

void PrintTextTable(std::ostream& out, const TableRow& header, const std::vector<TableRow>& rows,
                    const std::string& empty) {
  std::vector<std::size_t> widths(header.size());
  auto widen = [&widths](const TableRow& row) {
    // Cells beyond the header's count are dropped here and in print; a shorter row just ends
    // early.
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], Columns(row[i]));
    }
  };
  // Every row is measured before the first line goes out, so the unsigned subtraction in print
  // cannot wrap.
  widen(header);
  for (const TableRow& row : rows) widen(row);
  auto print = [&out, &widths](const TableRow& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      line += row[i];
      // With width 6, "ab" gets 6 - 2 + 2 = 6 blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - Columns(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  };
  print(header);
  for (const TableRow& row : rows) print(row);
  if (rows.empty()) out << empty << "\n";
}

}  // namespace ps::cli
