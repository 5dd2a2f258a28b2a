// The aligned tables the commands print: a header row and one row per item, columns padded to
// their widest text plus two blanks, trailing blanks cut. Cells are shown as given: device
// texts are outside input and must already be in their display form (EscapeForTerminal).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ps::cli {

using TableRow = std::vector<std::string>;

// Prints the header and the rows; `empty` instead of the rows when there are none.
void PrintTextTable(std::ostream& out, const TableRow& header, const std::vector<TableRow>& rows,
                    const std::string& empty);

}  // namespace ps::cli
