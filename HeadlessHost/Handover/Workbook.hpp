// Workbook.hpp - a spreadsheet of sheets, written as one .xlsx file: cells of text, numbers and formulas.
//
// Any part of the host may hand the workbook a sheet of its own (AreaWorkbook.hpp takes extra sheets): the
// writer gives every sheet a frozen, filtered header row, widths that fit, and a print set-up (landscape,
// fitted to the page width, the header repeated on every page).
#pragma once

#include <string>
#include <vector>

namespace Headless {

struct SheetCell {
    enum class Kind { Empty = 1, Text = 2, Number = 3, Formula = 4 };
    Kind kind = Kind::Empty;
    std::string text;   // a text, or a formula without its "="
    double number = 0;  // a number, or the formula's value as computed here, for viewers that do not recalculate
    int decimals = -1;  // number format: -1 general, 0..4 fixed decimals, 100 a percentage with one decimal
    bool bold = false;

    static SheetCell Text(std::string text, bool bold = false);
    static SheetCell Number(double value, int decimals = -1, bool bold = false);
    static SheetCell Formula(std::string formula, double value, int decimals = -1, bool bold = false);
};

struct Sheet {
    std::string name; // at most 31 characters, none of []:*?/\ (WriteWorkbook refuses others)
    std::vector<std::string> header;
    std::vector<std::vector<SheetCell>> rows; // below the header; the filter covers the first filterRows
    std::size_t filterRows = 0;               // 0: all rows
};

// The A1 name of a cell, rows and columns from 0; absolute gives $A$1.
std::string CellName(std::size_t row, std::size_t column, bool absolute = false);
// A sheet's name as a formula quotes it: 'Unit mix'.
std::string SheetRef(const std::string& sheet);

// Writes the sheets, in order, to path, whole (Base/AtomicFile). Text cells are stored as text, never read as
// formulas. false with *problem "cannot write PATH: REASON" or naming the sheet that cannot be.
[[nodiscard]] bool WriteWorkbook(const std::string& path, const std::vector<Sheet>& sheets, std::string* problem);

} // namespace Headless
