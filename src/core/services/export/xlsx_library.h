#pragma once

#include <xlsxwriter.h>

// The spreadsheet writer's library, loaded on the first workbook: the console starts without it and
// without the libraries it brings along (compression and cryptography). Safe to call from any thread.
struct XlsxLibrary {
    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&workbook_close) workbookClose = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;

    // The loaded library; throws std::runtime_error naming the library when it cannot be loaded or
    // lacks one of the functions (the same failure on every later call).
    static const XlsxLibrary &get();
};
