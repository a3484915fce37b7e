#pragma once

#include <QString>

class QFrame;
class QWidget;

// Pieces the two product pages share.
namespace ProductFormParts {
// A panel with 20 inside and a vertical layout: the console's glass panel, or (glass false) a panel with
// only a thin white border at 24 % and corners of 12.
QFrame *panel(QWidget *parent, const QString &objectName, bool glass);
// The add page's loading look: shimmering blocks where the title, the uploader and the five fields go.
QWidget *shimmerLoading(QWidget *parent);
// The width of a form button: `width`, or wider when its text would not fit (AppButton's bold 14 pt
// label with 24 free at either side), so the label is never cut in any language.
int buttonWidth(const QString &text, int width);
} // namespace ProductFormParts
