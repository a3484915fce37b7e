#pragma once

// Reading exported files back as a user's tools would: poppler's pdfinfo and pdftotext for PDF
// documents, Debian's Python with openpyxl for XLSX workbooks.

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ExportChecks {

// Runs a tool and gives what it printed; empty when it could not run or failed.
inline QString run(const QString &program, const QStringList &arguments, QString *errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Debian's interpreter, which has openpyxl; another python3 on PATH may not.
inline QString python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStandardPaths::findExecutable("python3");
}

inline QString pdfText(const QString &path, bool layout = true) {
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

inline QString pdfInfo(const QString &path) {
    return run(QStringLiteral("pdfinfo"), {path});
}

// What openpyxl and the workbook's XML parts say: "sheets" (names), "rows" (lists of cell texts, a
// missing cell as ""), "types" (openpyxl's data types seen), "untyped" (cells of the sheet XML that are
// not shared strings), "formulas" (formula elements in the sheet XML).
inline QJsonObject readXlsx(const QString &path) {
    static const char *script = R"PY(
import sys, json, zipfile, re, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
rows, types = [], set()
for row in ws.iter_rows():
    cells = []
    for c in row:
        cells.append("" if c.value is None else c.value if isinstance(c.value, str) else repr(c.value))
        if c.value is not None:
            types.add(c.data_type)
    rows.append(cells)
with zipfile.ZipFile(path) as z:
    xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
cells = re.findall(r"<c [^>]*>", xml)
untyped = sum(1 for c in cells if 't="s"' not in c)
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "types": sorted(types),
                  "untyped": untyped, "formulas": xml.count("<f")}))
)PY";
    QString errors;
    const QString out = run(python(), {QStringLiteral("-c"), QString::fromUtf8(script), path}, &errors);
    if (out.isEmpty())
        return {{QStringLiteral("error"), errors}};
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

inline QList<QStringList> xlsxRows(const QJsonObject &book) {
    QList<QStringList> rows;
    for (const QJsonValue &row : book.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace ExportChecks
