/*
 * Loads the spreadsheet library named in the configuration at run time and looks up the five
 * functions the XLSX export calls. The load happens once, on the first call to get(), inside a
 * function-local static that C++ initialises only once, even across threads. A failure is kept, so
 * every later get() throws the same error without trying again.
 */
#include "core/services/export/xlsx_library.h"

#include "zarn_config.h"

#include <QLibrary>
#include <stdexcept>
#include <string>

namespace {
struct Loaded {
    XlsxLibrary functions;
    std::string error; // empty once every function is found
};

template <typename F> bool resolve(QLibrary &library, const char *name, F &target) {
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}

Loaded load() {
    Loaded loaded;
    // Kept loaded for the rest of the run.
    auto *library = new QLibrary(QString::fromUtf8(ZarnConfig::xlsxLibrary));
    if (!library->load()) {
        loaded.error = "the spreadsheet library cannot be loaded: " + library->errorString().toStdString();
        return loaded;
    }
    XlsxLibrary &f = loaded.functions;
    // The checks stop at the first missing function, and the error text describes the last lookup
    // that failed.
    if (!resolve(*library, "workbook_new_opt", f.workbookNewOpt) ||
        !resolve(*library, "workbook_add_worksheet", f.workbookAddWorksheet) ||
        !resolve(*library, "worksheet_write_string", f.worksheetWriteString) ||
        !resolve(*library, "workbook_close", f.workbookClose) ||
        !resolve(*library, "lxw_strerror", f.strerror))
        loaded.error = "the spreadsheet library lacks a function: " + library->errorString().toStdString();
    return loaded;
}
} // namespace

const XlsxLibrary &XlsxLibrary::get() {
    static const Loaded loaded = load();
    if (!loaded.error.empty())
        throw std::runtime_error(loaded.error);
    return loaded.functions;
}
