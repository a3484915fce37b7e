/*
 * Builds the phone field: a custom-painted white rounded box that holds a flag, the fixed "+998"
 * prefix, a thin separator and a frameless line edit filling the rest. The box draws the border
 * itself, so the line edit is transparent and borderless. This widget's event filter watches the
 * line edit's focus changes and tells the box to switch between the grey and the orange border.
 * The label above comes from the shared sign-in field style, and text() returns only what was
 * typed, never the prefix.
 */
#include "core/widgets/custom_register_input.h"

#include "core/widgets/custom_login_input.h"
#include "core/widgets/assets/image_assets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The white box around the prefix and the text; its border turns orange while the field has the focus.
class _PhoneBox : public QWidget {
public:
    explicit _PhoneBox(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("phoneFieldBox"));
    }
    void setFocused(bool focused) {
        m_focused = focused;
        update();
    }
    bool focused() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal width = m_focused ? 1.5 : 1.0;
        // The rectangle is inset by half the pen width so the stroke, which is centred on the
        // path, stays inside the widget: 0.75 on each side when focused, 0.5 otherwise.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        p.fillPath(path, Qt::white);
        p.setPen(QPen(QColor(QString::fromLatin1(m_focused ? SignInFieldStyle::focusColor
                                                           : SignInFieldStyle::borderColor)),
                      width));
        p.drawPath(path);
    }

private:
    bool m_focused = false;
};

class _Separator : public QWidget {
public:
    explicit _Separator(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(1, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xC4, 0xC9, 0xD0));
    }
};
} // namespace

CustomRegisterInput::CustomRegisterInput(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_box(new _PhoneBox(this))
    , m_field(new QLineEdit(m_box)) {
    setObjectName(QStringLiteral("customRegisterInput"));
    m_field->setObjectName(QStringLiteral("customRegisterInputField"));
    m_field->setPlaceholderText(hint);
    // This only hints on-screen keyboards to offer dialling characters; it limits nothing that is
    // typed.
    m_field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_field->setFrame(false);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: black; font-size: 14pt;"
                       " border: none; padding: 0; }"));
    SignInFieldStyle::applyPalette(m_field);
    // The prefix label is not part of the field, so screen readers get it here as the field's
    // description.
    m_field->setAccessibleDescription(QStringLiteral("+998"));
    // The line edit's focus events are routed to this widget's eventFilter, which forwards them to
    // the box.
    m_field->installEventFilter(this);
    m_label = SignInFieldStyle::makeLabel(label, m_field, this);
    m_label->setObjectName(QStringLiteral("customRegisterInputLabel"));

    auto *flag = new QLabel(m_box);
    flag->setObjectName(QStringLiteral("phoneFieldFlag"));
    flag->setFixedSize(20, 20);
    flag->setPixmap(ImageAssets::fitted(QString::fromLatin1(ImageAssets::flagUzb), QSize(20, 20), 3.0));
    flag->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *prefix = new QLabel(QStringLiteral("+998"), m_box);
    prefix->setObjectName(QStringLiteral("phoneFieldPrefix"));
    prefix->setTextFormat(Qt::PlainText);
    prefix->setStyleSheet(
        QStringLiteral("color: black; font-size: 14pt; font-weight: bold; background: transparent;"));

    auto *row = new QHBoxLayout(m_box);
    // Margins of 8 and 12 match the 8px 12px padding in the password field's style sheet, so the
    // two kinds of field line up.
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(flag, 0, Qt::AlignVCenter);
    row->addWidget(prefix, 0, Qt::AlignVCenter);
    row->addWidget(new _Separator(m_box), 0, Qt::AlignVCenter);
    row->addSpacing(2);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    // Click focus together with the proxy makes a click anywhere in the box, even on the flag,
    // focus the line edit; the text cursor shape shows over the whole box.
    m_box->setFocusPolicy(Qt::ClickFocus);
    m_box->setFocusProxy(m_field);
    m_box->setCursor(Qt::IBeamCursor);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_label);
    column->addWidget(m_box);
}

QString CustomRegisterInput::text() const {
    return m_field->text();
}

bool CustomRegisterInput::eventFilter(QObject *watched, QEvent *event) {
    // The filter only observes: it always returns the base result, so the line edit still gets its
    // own focus events.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        static_cast<_PhoneBox *>(m_box)->setFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}
