#include "features/auth/presentation/pages/settings_password/settings_password_screen.h"

#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SettingsPasswordScreen::SettingsPasswordScreen(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPasswordScreen"));
    const auto &texts = t().profile;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(texts.changePassword, this);
    title->setObjectName(QStringLiteral("settingsPasswordTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("pageTitle"));
    column->addWidget(title);
    column->addSpacing(20);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("settingsPasswordCard"));
    card->setFixedWidth(400);
    card->setStyleSheet(
        QStringLiteral("#settingsPasswordCard { background-color: #37474F; border-radius: 10px; }"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(30, 30, 30, 30);
    form->setSpacing(0);

    form->addWidget(_buildFormItem(card, texts.login,
                                   _buildTextField(card, {{}, QString::fromUtf8(kLoginEmail), false})));
    form->addWidget(_buildFormItem(card, texts.enterNewPassword,
                                   _buildTextField(card, {QStringLiteral("******"), {}, true})));
    form->addWidget(_buildFormItem(card, texts.confirmNewPassword,
                                   _buildTextField(card, {QStringLiteral("******"), {}, true})));
    form->addSpacing(40);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    auto makeButton = [card](const QString &text, const QString &name, const QString &color) {
        auto *button = new QPushButton(text, card);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: ") + color +
                              QStringLiteral("; color: white; border-radius: 8px; padding: 15px 20px; }"));
        return button; // no action: the form sends nothing
    };
    buttons->addWidget(
        makeButton(texts.cancel, QStringLiteral("settingsPasswordCancel"), QStringLiteral("#F44336")));
    buttons->addWidget(
        makeButton(texts.save, QStringLiteral("settingsPasswordSave"), QStringLiteral("#009688")));
    form->addLayout(buttons);

    // Centred between two stretches: an alignment flag would lose the wrapped labels' height.
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    column->addLayout(centre);
}

QWidget *SettingsPasswordScreen::_buildFormItem(QWidget *parent, const QString &label, QLineEdit *field) {
    auto *item = new QWidget(parent);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 15);
    column->setSpacing(5);
    auto *caption = new QLabel(label, item);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; font-size: 14pt; background: transparent;"));
    caption->setBuddy(field);
    field->setAccessibleName(label);
    field->setParent(item);
    column->addWidget(caption);
    column->addWidget(field);
    return item;
}

QLineEdit *SettingsPasswordScreen::_buildTextField(QWidget *parent, const FieldOptions &options) {
    auto *field = new QLineEdit(parent);
    field->setText(options.initialValue);
    field->setPlaceholderText(options.hint);
    if (options.isPassword)
        field->setEchoMode(QLineEdit::Password);
    field->setFixedHeight(40);
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgba(255, 255, 255, 31); border: "
                                        "none; border-radius: 5px; color: white;"
                                        " padding: 0 10px; font-size: 14pt; }"
                                        "QLineEdit:focus { border: none; }"));
    // The hint in white at 70 %, at half opacity.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 89));
    field->setPalette(palette);
    return field;
}
