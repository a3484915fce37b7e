#include "features/auth/presentation/pages/sign_in_texts.h"

#include "core/router/navigator.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QPushButton>

QString SignInTexts::failureText(const std::optional<QString> &message) {
    return message && !message->isEmpty() ? *message : t().core.error;
}

QLabel *SignInTexts::title(const QString &text, QWidget *parent, bool centred) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("signInTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    label->setProperty("textStyle", QStringLiteral("lightGroundTitle"));
    return label;
}

QLabel *SignInTexts::note(const QString &text, int size, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #7D8592; background: transparent; font-size: ") +
                         QString::number(size) + QStringLiteral("pt;"));
    return label;
}

QPushButton *SignInTexts::linkButton(const QString &text, bool underline, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #1E6FD9; border: none;"
                       " padding: 4px 2px; font-size: 14pt; text-decoration: ") +
        (underline ? QStringLiteral("underline") : QStringLiteral("none")) +
        QStringLiteral("; }"
                       "QPushButton:hover { color: #0B57C0; }"
                       "QPushButton:focus { border: 1px dashed #1E6FD9; border-radius: 4px; }"));
    return button;
}

void SignInTexts::closesPage(QAbstractButton *button, QWidget *page) {
    QObject::connect(button, &QAbstractButton::clicked, page, [page] {
        if (Navigator *nav = Navigator::of(page))
            nav->pop();
    });
}
