#pragma once
// The columns of the results list and the model's own item roles: every text made of rows (the
// list, Copy, Find, the printout, the CSV, gemmary-cli's CSV) has these cells in this order.

#include <Qt>

namespace gemmary {

enum class Column : int {
    FileName = 0, // the whole path
    Date = 1,     // the last write, in the list's locale
    Size = 2,     // bytes; on a group's first row only, as the checksums
    Crc = 3,      // CRC-32, lower-case hex without leading zeros
    Checksum = 4, // byte sum, the same
};

inline constexpr int kColumnCount = 5;
inline constexpr Column kColumns[kColumnCount] = {Column::FileName, Column::Date, Column::Size, Column::Crc,
                                                  Column::Checksum};

// The section number of a column in the model and the view.
constexpr int ColumnNumber(Column column) { return static_cast<int>(column); }

// What the results model answers beyond Qt's roles.
enum class ResultsRole : int {
    Group = Qt::UserRole + 1, // the row's GroupRole as an int (what the glyph in front of its name shows)
};

constexpr int RoleNumber(ResultsRole role) { return static_cast<int>(role); }

} // namespace gemmary
