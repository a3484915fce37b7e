#pragma once

#include "core/services/export/export_file.h"

#include <QColor>
#include <QString>

class QPdfWriter;

// Paints an export document straight onto a PDF writer whose page layout is set: the title as a heading
// in 24-point bold type, a gap of 20 points, then the table with a thin rule round every cell, the labels
// in white bold type on `labelFill` and the rows in plain type. Every text goes in as text, set in lines
// that fit its cell (a word wider than its cell breaks inside); a row that no longer fits goes on the next
// page, below the label row again, and a row taller than a whole page is continued there line by line.
namespace PdfTablePainter {

// The share of the table's width of each column: the number narrow, the name and the texts wide; equal
// shares for a table of another size.
QList<qreal> columnShares(int columns);

// Throws std::runtime_error when the writer cannot be painted on.
void paint(QPdfWriter &writer, const QString &title, const QColor &labelFill, const ExportTable &table);

} // namespace PdfTablePainter
