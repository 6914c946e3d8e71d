// Workbook.cpp - writes sheets through libxlsxwriter into a scratch file, then saves the bytes whole.
#include "Workbook.hpp"

#include "AtomicFile.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Headless {

// The cell's number format stays at -1, general, and number keeps its 0, which WriteSheet does not
// read for a text.
SheetCell SheetCell::Text(std::string text, bool bold) {
    SheetCell c;
    c.kind = Kind::Text;
    c.text = std::move(text);
    c.bold = bold;
    return c;
}

SheetCell SheetCell::Number(double value, int decimals, bool bold) {
    SheetCell c;
    c.kind = Kind::Number;
    c.number = value;
    c.decimals = decimals;
    c.bold = bold;
    return c;
}

// The formula comes without its leading "=", which WriteSheet puts in front. value is stored as
// the formula's result, so the caller must compute it to agree with what the formula yields.
SheetCell SheetCell::Formula(std::string formula, double value, int decimals, bool bold) {
    SheetCell c;
    c.kind = Kind::Formula;
    c.text = std::move(formula);
    c.number = value;
    c.decimals = decimals;
    c.bold = bold;
    return c;
}

// Column letters count A to Z without a zero digit, so each step takes one off before dividing.
// Column 27 starts as c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A in front, so row
// 0, column 27 is AB1, or $AB$1 when absolute.
std::string CellName(std::size_t row, std::size_t column, bool absolute) {
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    const std::string dollar = absolute ? "$" : "";
    return dollar + letters + dollar + std::to_string(row + 1);
}

// Quotes are put round every name, needed or not, and an apostrophe inside is doubled so that it
// does not end the quotation: Bob's becomes 'Bob''s'.
std::string SheetRef(const std::string& sheet) {
    std::string quoted = "'";
    for (char c : sheet)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// Characters as a column's width counts them: a UTF-8 sequence is one.
std::size_t Width(const std::string& text) {
    // UTF-8 continuation bytes have the top bits 10, so the mask leaves 0x80 for them and they are
    // not counted. "m²" is three bytes long and counts as 2.
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Hands out one shared format per pair of decimals and bold, plus one for headers, instead of a
// new one for each cell. The formats belong to the workbook, so none may be used after
// workbook_close.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book(book) {}
    lxw_format* Of(int decimals, bool bold) {
        auto [it, added] = made.try_emplace({decimals, bold}, nullptr);
        if (!added) return it->second;
        lxw_format* f = workbook_add_format(book);
        if (bold) format_set_bold(f);
        // 100 has to be tested before the fixed decimals, or it would ask for a hundred zeros. The
        // percent format multiplies for display: 0.25 shows as 25.0%. Two decimals give "0.00",
        // and a negative value sets no number format.
        if (decimals == 100)
            format_set_num_format(f, "0.0%");
        else if (decimals >= 0)
            format_set_num_format(f, decimals == 0 ? "0" : ("0." + std::string(decimals, '0')).c_str());
        it->second = f;
        return f;
    }

    lxw_format* Header() {
        if (header == nullptr) {
            header = workbook_add_format(book);
            format_set_bold(header);
            format_set_text_wrap(header);
            format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
        }
        return header;
    }

private:
    lxw_workbook* book;
    lxw_format* header = nullptr;
    std::map<std::pair<int, bool>, lxw_format*> made;
};

// Returns "" for a usable name and records it in seen, so one set must be passed along for all
// sheets of a workbook. Length is counted in characters, not bytes.
std::string SheetNameProblem(const std::string& name, std::set<std::string>& seen) {
    if (name.empty() || Width(name) > 31) return "a sheet's name must have 1 to 31 characters";
    if (name.find_first_of("[]:*?/\\") != std::string::npos) return "a sheet's name must not hold []:*?/\\";
    if (!seen.insert(name).second) return "two sheets are named alike";
    return "";
}

lxw_error WriteSheet(lxw_worksheet* ws, const Sheet& sheet, Formats& formats) {
    lxw_error e = LXW_NO_ERROR;
    // Remembers the first error and lets the writing go on, so a later success cannot hide it.
    auto keep = [&e](lxw_error r) {
        if (e == LXW_NO_ERROR) e = r;
    };
    // Long column titles wrap in a taller header row rather than widen their columns past the page.
    std::vector<std::size_t> widths(sheet.header.size(), 8);
    lxw_format* headerFormat = formats.Header();
    for (std::size_t c = 0; c < sheet.header.size(); ++c) {
        keep(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sheet.header[c].c_str(), headerFormat));
        // A title asks for at most 11 characters of width, while the texts below it may widen the
        // column further.
        widths[c] = std::max(widths[c], std::min<std::size_t>(Width(sheet.header[c]), 11));
    }
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        // The header takes sheet row 0, so rows[r] lands on row r + 1. Formulas that point at a
        // data row must count the same way.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const SheetCell& cell = sheet.rows[r][c];
            const auto col = static_cast<lxw_col_t>(c);
            lxw_format* f = formats.Of(cell.decimals, cell.bold);
            // A row may hold more cells than the header has titles; the extra columns start at the
            // same least width of 8.
            if (widths.size() <= c) widths.resize(c + 1, 8);
            if (cell.kind == SheetCell::Kind::Text) {
                keep(worksheet_write_string(ws, row, col, cell.text.c_str(), f));
                widths[c] = std::max(widths[c], Width(cell.text));
            } else if (cell.kind == SheetCell::Kind::Number) {
                keep(worksheet_write_number(ws, row, col, cell.number, f));
                widths[c] = std::max<std::size_t>(widths[c], 9);
            } else if (cell.kind == SheetCell::Kind::Formula) {
                keep(worksheet_write_formula_num(ws, row, col, ("=" + cell.text).c_str(), f, cell.number));
                widths[c] = std::max<std::size_t>(widths[c], 9);
            }
        }
    }
    std::size_t headerLines = 1;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        widths[c] = std::min<std::size_t>(widths[c], 48);
        keep(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  static_cast<double>(widths[c]) + 2, nullptr));
        // Rounds up the number of lines the title needs at the column's final width. A title of 30
        // characters over a width of 11 gives (30 + 11 + 1) / 13 = 3 lines, hence a header row 45
        // points high.
        if (c < sheet.header.size())
            headerLines = std::max(headerLines, (Width(sheet.header[c]) + widths[c] + 1) / (widths[c] + 2));
    }
    keep(worksheet_set_row(ws, 0, 15.0 * static_cast<double>(std::min<std::size_t>(headerLines, 8)), headerFormat));
    worksheet_freeze_panes(ws, 1, 0);
    // With the header on row 0, the count of data rows is also the index of the last filtered row.
    // A smaller filterRows keeps rows at the bottom, such as totals, out of the filter. Without a
    // header there is no filter, as size() - 1 would wrap round.
    const std::size_t filtered = sheet.filterRows == 0 ? sheet.rows.size() : sheet.filterRows;
    if (!sheet.header.empty())
        keep(worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(filtered),
                                  static_cast<lxw_col_t>(sheet.header.size() - 1)));
    // A sheet of many figures side by side goes on A3, so that its figures stay legible at the page's width.
    worksheet_set_paper(ws, widths.size() > 12 ? 8 : 9);
    worksheet_set_landscape(ws);
    // One page wide; the 0 leaves the number of pages downwards open.
    worksheet_fit_to_pages(ws, 1, 0);
    keep(worksheet_repeat_rows(ws, 0, 0));
    return e;
}

} // namespace

// All names are checked before anything is created, so a refused name leaves no scratch folder and
// does not touch the target. problem must not be null, since failures are written through it.
bool WriteWorkbook(const std::string& path, const std::vector<Sheet>& sheets, std::string* problem) {
    std::set<std::string> seen;
    for (const Sheet& sheet : sheets)
        if (std::string why = SheetNameProblem(sheet.name, seen); !why.empty()) {
            *problem = "cannot write " + path + ": sheet " + sheet.name + ": " + why;
            return false;
        }
    // libxlsxwriter writes to a file name only: a scratch file in a folder of its own, which no link can
    // stand in, then saved whole at the target.
    std::string folder = (std::filesystem::temp_directory_path() / "flatcard-workbook-XXXXXX").string();
    // mkdtemp replaces the X's in place, so folder holds the real name only after this call.
    if (mkdtemp(folder.data()) == nullptr) {
        *problem = "cannot write " + path + ": no scratch folder: " + std::strerror(errno);
        return false;
    }
    const std::string scratch = folder + "/book.xlsx";
    lxw_workbook* book = workbook_new(scratch.c_str());
    if (book == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        *problem = "cannot write " + path + ": the workbook could not be started";
        return false;
    }
    Formats formats(book);
    lxw_error e = LXW_NO_ERROR;
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
        // A sheet that could not be added becomes an error code here, as WriteSheet needs a
        // worksheet to write to.
        lxw_error r = ws == nullptr ? LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE : WriteSheet(ws, sheet, formats);
        if (e == LXW_NO_ERROR) e = r;
    }
    // The file is put together only on closing, so this has to come before it is read back. An
    // error met while filling the sheets takes precedence over the one returned here.
    const lxw_error closed = workbook_close(book); // frees the workbook whatever it answers
    if (e == LXW_NO_ERROR) e = closed;
    std::error_code ignored;
    if (e != LXW_NO_ERROR) {
        std::filesystem::remove_all(folder, ignored);
        *problem = "cannot write " + path + ": " + lxw_strerror(e);
        return false;
    }
    std::ifstream in(scratch, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    // The bytes are in memory by now, so the scratch folder can go before the target is written,
    // whether or not that succeeds.
    std::filesystem::remove_all(folder, ignored);
    return WriteFileAtomically(path, bytes.str(), problem);
}

} // namespace Headless
