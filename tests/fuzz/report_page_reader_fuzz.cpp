// Arbitrary bytes as a report page: the workbook's page reader either refuses them with its
// one error or gives a table whose cells all lie on its grid, inside the sheet's limits and
// without two cells on one place.
#include "common/exception.h"
#include "export/report_page_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    report_table table;
    try {
        table = read_report_page(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const exception& e) {
        if (std::string(e.what()) != "excel")
            __builtin_trap();
        return 0;
    }
    if (table.rows > report_max_rows || table.columns > report_max_columns)
        __builtin_trap();
    for (const report_cell& c : table.cells)
        if (c.row > c.last_row || c.column > c.last_column || c.last_row >= table.rows
            || c.last_column >= table.columns)
            __builtin_trap();
    // Walking every place is affordable on the small grids a fuzzer builds.
    if (std::uint64_t(table.rows) * table.columns > 100000)
        return 0;
    std::vector<bool> taken(std::size_t(table.rows) * table.columns, false);
    for (const report_cell& c : table.cells)
        for (std::uint32_t r = c.row; r <= c.last_row; ++r)
            for (std::uint32_t col = c.column; col <= c.last_column; ++col) {
                const std::size_t place = std::size_t(r) * table.columns + col;
                if (taken[place])
                    __builtin_trap();
                taken[place] = true;
            }
    return 0;
}
