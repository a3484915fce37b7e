/*
 * Builds a page that holds only its title, in a centred bold label of one vertical layout; the
 * text is plain, so markup in a title is shown as written.
 */
#include "core/widgets/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: bold;"));
    layout->addWidget(label);
}
