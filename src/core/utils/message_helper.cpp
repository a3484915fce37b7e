/*
 * Shows coloured notices that float at the bottom of a window, and asks confirm-or-cancel
 * questions in an overlay dialog. For a notice, _showSnackBar finds the host window through
 * OverlayDialog::hostFor and hides any notice already shown there, found by object name. It then
 * creates a _Notice, which sizes itself to the host, follows the host's resizes through an event
 * filter, and closes after a clock-scaled timer or when swiped sideways. showConfirmDialog builds
 * a card in an OverlayDialog and suspends until _ConfirmAnswer delivers the answer from the event
 * loop. That answer is false when the dialog goes away unanswered.
 */
#include "core/utils/message_helper.h"

#include "core/utils/app_clock.h"

#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/wrap_label.h"
#include "i18n/translations.h"

#include <QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
using namespace std::chrono_literals;

// Each notice carries this object name. Both replacement and currentNotice find a host's notices
// by it.
const char *const kNoticeName = "messageNotice";
constexpr int kMargin = 16;
constexpr int kNoticePadY = 14; // above and below a notice's text

// The four kinds' colours: red, orange, green and blue 500 of the Material palette.
QColor colorOf(MessageHelper::NoticeKind kind) {
    // The info case breaks out of the switch, so info, and any value outside the four kinds, gets
    // the blue that follows.
    switch (kind) {
    case MessageHelper::NoticeKind::error:
        return QColor(0xF4, 0x43, 0x36);
    case MessageHelper::NoticeKind::warning:
        return QColor(0xFF, 0x98, 0x00);
    case MessageHelper::NoticeKind::success:
        return QColor(0x4C, 0xAF, 0x50);
    case MessageHelper::NoticeKind::info:
        break;
    }
    return QColor(0x21, 0x96, 0xF3);
}

// Stored in the notice's "noticeKind" property, so a notice's kind can be read from the widget.
QString nameOf(MessageHelper::NoticeKind kind) {
    switch (kind) {
    case MessageHelper::NoticeKind::error:
        return QStringLiteral("error");
    case MessageHelper::NoticeKind::warning:
        return QStringLiteral("warning");
    case MessageHelper::NoticeKind::success:
        return QStringLiteral("success");
    case MessageHelper::NoticeKind::info:
        break;
    }
    return QStringLiteral("info");
}

// The outlined icon of a kind, white, 20 × 20 (drawn on a 24-unit grid).
class _NoticeIcon : public QWidget {
public:
    // Transparent for mouse events, so a press on the icon reaches the notice and starts a drag.
    _NoticeIcon(MessageHelper::NoticeKind kind, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind) {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the widget. At 20 px a unit is about 0.83 px, so the pen of 2
        // units draws about 1.7 px.
        p.scale(width() / 24.0, height() / 24.0);
        QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (m_kind) {
        case MessageHelper::NoticeKind::error:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawLine(QPointF(12, 7.5), QPointF(12, 12.5));
            dot(p, QPointF(12, 16.2));
            break;
        case MessageHelper::NoticeKind::warning: {
            QPainterPath triangle;
            triangle.moveTo(12, 3.2);
            triangle.lineTo(21.6, 20);
            triangle.lineTo(2.4, 20);
            triangle.closeSubpath();
            p.drawPath(triangle);
            p.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
            dot(p, QPointF(12, 16.8));
            break;
        }
        case MessageHelper::NoticeKind::success:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawPolyline(QPolygonF({QPointF(7.8, 12.3), QPointF(10.7, 15.1), QPointF(16.3, 9.3)}));
            break;
        case MessageHelper::NoticeKind::info:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            dot(p, QPointF(12, 7.9));
            p.drawLine(QPointF(12, 11.2), QPointF(12, 16.3));
            break;
        }
    }

private:
    // Saves and restores the painter, so the filled dot leaves the outline pen and the empty brush
    // in place for the strokes that follow.
    static void dot(QPainter &p, const QPointF &at) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(at, 1.3, 1.3);
        p.restore();
    }

    MessageHelper::NoticeKind m_kind;
};

// One floating notice, a child of the window it is shown in.
class _Notice : public QWidget {
public:
    // The notice is a child of the host, so it dies with the host. WA_DeleteOnClose makes closing
    // it, from the timer or after a swipe, free it.
    _Notice(QWidget *host, MessageHelper::NoticeKind kind, const QColor &color, const QString &text,
            std::chrono::milliseconds duration)
        : QWidget(host)
        , m_host(host)
        , m_color(color)
        , m_timer(new QTimer(this)) {
        setObjectName(QString::fromLatin1(kNoticeName));
        setProperty("noticeKind", nameOf(kind));
        setAttribute(Qt::WA_DeleteOnClose);
        setCursor(Qt::OpenHandCursor);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, kNoticePadY, 16, kNoticePadY);
        row->setSpacing(12);
        row->addWidget(new _NoticeIcon(kind, this), 0, Qt::AlignVCenter);
        m_label = new WrapLabel(text, this); // a service's message may hold a word with no break
        m_label->setObjectName(QStringLiteral("messageNoticeText"));
        m_label->setStyleSheet(QStringLiteral("color: white; font-size: 14pt; background: transparent;"));
        m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 1);
        setAccessibleName(text);

        m_timer->setObjectName(QStringLiteral("messageNoticeTimer"));
        m_timer->setSingleShot(true);
        // AppClock scales the wait, so a clock that tests run faster makes the notice leave
        // sooner.
        m_timer->setInterval(AppClock::ms(duration));
        connect(m_timer, &QTimer::timeout, this, &QWidget::close);

        // Watching the host lets a resize place the notice again at the new width and bottom edge.
        host->installEventFilter(this);
        // The notice is sized and placed before it is shown, and raised above its siblings, so its
        // first frame already sits at the bottom, above the page.
        place();
        show();
        raise();
        m_timer->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Resizes are ignored while the notice is dragged or sliding out, so it is not yanked from
        // under the pointer or out of its animation.
        if (watched == m_host && event->type() == QEvent::Resize && !m_dragging && !m_leaving)
            place();
        return QWidget::eventFilter(watched, event);
    }

    // Dragged sideways far enough, the notice is swiped away; else it springs back.
    void mousePressEvent(QMouseEvent *event) override {
        // A press after the slide-out has begun is passed on and does not start a new drag.
        if (event->button() != Qt::LeftButton || m_leaving)
            return QWidget::mousePressEvent(event);
        m_dragging = true;
        // The global x is kept because the widget moves under the pointer, which would make a
        // local coordinate shift during the drag.
        m_pressX = event->globalPosition().x();
        m_restX = restPosition().x();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        move(m_restX + int(event->globalPosition().x() - m_pressX), restPosition().y());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        event->accept();
        const int dx = x() - m_restX;
        // A quarter of the width decides. For a notice 400 px wide, a drag of 100 px or more
        // either way swipes it out, while 99 px springs it back.
        if (std::abs(dx) >= width() / 4) {
            slideOut(dx > 0);
        } else {
            // The notice returns to its rest position in 150 ms. The animation is parented to the
            // notice and deletes itself when it stops.
            auto *back = new QPropertyAnimation(this, "pos", this);
            back->setDuration(150);
            back->setEndValue(restPosition());
            back->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

private:
    // The bottom-left corner sits kMargin in. On a host 600 px tall, a notice 60 px tall rests at
    // y = 600 - 16 - 60 = 524.
    QPoint restPosition() const { return QPoint(kMargin, m_host->height() - kMargin - height()); }

    void place() {
        // A long text shows as many lines as the window holds, its last one cut with an ellipsis: the
        // notice never runs past the window's top, where its start would be lost.
        m_label->ensurePolished();
        // The height left for the text. A host 300 px tall with a line spacing of 20 px gives 300
        // - 32 - 28 = 240, which allows 12 lines.
        const int room = m_host->height() - 2 * kMargin - kNoticePadY * 2;
        // The two max(1, ...) calls stop a zero line spacing from dividing by zero and stop a tiny
        // host from allowing no line at all.
        m_label->setMaxLines(std::max(1, room / std::max(1, m_label->fontMetrics().lineSpacing())));
        const int w = std::max(0, m_host->width() - 2 * kMargin);
        // The wrapping label makes the height depend on the width, so the height is asked for at
        // the width just chosen.
        const int h = hasHeightForWidth() ? heightForWidth(w) : sizeHint().height();
        resize(w, std::max(h, minimumSizeHint().height()));
        move(restPosition());
    }

    // m_leaving is set first, so host resizes and new presses leave the notice alone. The timer is
    // stopped so that it cannot close the notice partway through the slide.
    void slideOut(bool right) {
        m_leaving = true;
        m_timer->stop();
        auto *out = new QPropertyAnimation(this, "pos", this);
        out->setDuration(150);
        // The slide ends just past the host's right edge, or one full width past its left edge, at
        // the current y.
        out->setEndValue(QPoint(right ? m_host->width() : -width(), y()));
        connect(out, &QAbstractAnimation::finished, this, &QWidget::close);
        out->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QWidget *m_host;
    QColor m_color;
    QTimer *m_timer;
    WrapLabel *m_label = nullptr;
    bool m_dragging = false;
    bool m_leaving = false;
    // m_pressX is the global x of the press, and m_restX is the notice's x at rest. The drag
    // offset is measured from m_restX.
    qreal m_pressX = 0;
    int m_restX = 0;
};

// Carries the dialog's answer to the waiting coroutine. The answer is handed over from the event loop,
// never from inside the dialog's or the window's destruction.
class _ConfirmAnswer : public QObject {
    Q_OBJECT
public:
    // Only the first call counts. Both finished and destroyed can fire for one dialog, and the
    // later false must not override an accept.
    void deliverLater(bool accepted) {
        if (m_delivered)
            return;
        m_delivered = true;
        // The answer is queued, so it is emitted on a later turn of the event loop and the
        // coroutine resumes outside the dialog's teardown.
        QMetaObject::invokeMethod(
            this, [this, accepted] { emit answered(accepted); }, Qt::QueuedConnection);
    }

signals:
    void answered(bool accepted);

private:
    bool m_delivered = false;
};

// Builds a flat text button with hover, focus and pressed shades. Turning autoDefault off stops a
// focused button from becoming the dialog's default button.
QPushButton *textButton(const QString &text, const QString &objectName, const QString &color, bool bold,
                        QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 20px;"
                       " padding: 8px 12px; min-height: 24px; font-size: 14pt; color: ") +
        color + QStringLiteral("; font-weight: ") +
        (bold ? QStringLiteral("bold") : QStringLiteral("normal")) +
        QStringLiteral("; } QPushButton:hover { background: rgba(255, 255, 255, 20); }"
                       " QPushButton:focus { background: rgba(255, 255, 255, 31); }"
                       " QPushButton:pressed { background: rgba(255, 255, 255, 41); }"));
    return button;
}
} // namespace

QString MessageHelper::shownText(const QString &text) {
    return TextLayout::shownText(text, kMaxShownChars);
}

std::chrono::milliseconds MessageHelper::durationOf(NoticeKind kind) {
    // Errors stay 4 s and the other kinds 3 s, both before AppClock scales them.
    return kind == NoticeKind::error ? 4000ms : 3000ms;
}

void MessageHelper::showError(QWidget *context, const QString &text) {
    _showSnackBar(context, NoticeKind::error, colorOf(NoticeKind::error), text,
                  durationOf(NoticeKind::error));
}

void MessageHelper::showWarning(QWidget *context, const QString &text) {
    // Warnings, successes and infos pass no duration, so the default in _showSnackBar's
    // declaration applies to them, not durationOf.
    _showSnackBar(context, NoticeKind::warning, colorOf(NoticeKind::warning), text);
}

void MessageHelper::showSuccess(QWidget *context, const QString &text) {
    _showSnackBar(context, NoticeKind::success, colorOf(NoticeKind::success), text);
}

void MessageHelper::showInfo(QWidget *context, const QString &text) {
    _showSnackBar(context, NoticeKind::info, colorOf(NoticeKind::info), text);
}

// Returns the first direct child with the notice name that is not hidden. A replaced notice is
// hidden while it waits for deletion, so it is skipped here.
QWidget *MessageHelper::currentNotice(QWidget *context) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        return nullptr;
    const QList<QWidget *> notices =
        host->findChildren<QWidget *>(QString::fromLatin1(kNoticeName), Qt::FindDirectChildrenOnly);
    for (QWidget *notice : notices) {
        if (!notice->isHidden())
            return notice;
    }
    return nullptr;
}

void MessageHelper::_showSnackBar(QWidget *context, NoticeKind kind, const QColor &color, const QString &text,
                                  std::chrono::milliseconds duration) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        return;
    // The notice shown now goes first: one at a time per window.
    const QList<QWidget *> shown =
        host->findChildren<QWidget *>(QString::fromLatin1(kNoticeName), Qt::FindDirectChildrenOnly);
    for (QWidget *old : shown) {
        // The old notice is hidden at once, so it vanishes before the new one is drawn and
        // currentNotice skips it. deleteLater frees it on a later turn of the event loop.
        old->hide();
        old->deleteLater();
    }
    // Not kept in a variable: the host owns the notice, and the notice frees itself when it
    // closes.
    new _Notice(host, kind, color, shownText(text), duration);
}

MessageHelper::ConfirmLook MessageHelper::signOutLook() {
    return {QColor(0x2D, 0x3E, 0x44, 230), true, QStringLiteral("signOutDialog")};
}

QCoro::Task<bool> MessageHelper::showConfirmDialog(QWidget *context, QString title, QString content,
                                                   QString confirmLabel, ConfirmLook look) {
    QWidget *host = OverlayDialog::hostFor(context);
    // Without a host, the question is answered false at once and no dialog is shown.
    if (!host)
        co_return false;
    title = shownText(title);
    content = shownText(content);

    auto *dialog = new OverlayDialog(host, QColor(0, 0, 0, 138));
    const QString name = look.objectName;
    // Each part's object name is this name plus a suffix (Card, Title, Content, No, Confirm), so
    // every part can be found by name for each look.
    dialog->setObjectName(name);
    dialog->setAccessibleName(title);

    auto *card = new QFrame(dialog);
    card->setObjectName(name + QStringLiteral("Card"));
    const QColor fill = look.cardColor;
    // The rule is keyed to the card's object name, so its fill and corners do not spread to the
    // labels and buttons inside.
    card->setStyleSheet(
        QStringLiteral("#") + card->objectName() + QStringLiteral(" { background-color: rgba(") +
        QString::number(fill.red()) + QStringLiteral(", ") + QString::number(fill.green()) +
        QStringLiteral(", ") + QString::number(fill.blue()) + QStringLiteral(", ") +
        QString::number(fill.alpha()) + QStringLiteral("); border-radius: 16px;") +
        (look.rim ? QStringLiteral(" border: 1px solid rgba(255, 255, 255, 26);") : QString()) +
        QStringLiteral(" }"));
    card->setMinimumWidth(280);
    card->setMaximumWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    // Plain text, so any markup in a title or message shows as written instead of being rendered.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("color: white; font-size: 18pt; font-weight: bold;"));
    auto *contentLabel = new QLabel(content, card);
    contentLabel->setObjectName(name + QStringLiteral("Content"));
    contentLabel->setTextFormat(Qt::PlainText);
    contentLabel->setWordWrap(true);
    contentLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 14pt;"));
    column->addWidget(titleLabel);
    column->addSpacing(16);
    column->addWidget(contentLabel);
    column->addSpacing(24);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    // An empty noLabel falls back to the translated "No".
    QPushButton *no = textButton(look.noLabel.isEmpty() ? t().core.no : look.noLabel,
                                 name + QStringLiteral("No"), QStringLiteral("#9E9E9E"), false, card);
    QPushButton *confirm =
        textButton(confirmLabel, name + QStringLiteral("Confirm"), QStringLiteral("#F44336"), true, card);
    buttons->addWidget(no);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // The card is as wide as its texts want, within 280 to 560, as the toolkit's alert dialogs are.
    const int textRoom = 560 - 48;
    for (QLabel *label : {titleLabel, contentLabel}) {
        label->ensurePolished();
        // Each label asks for its one-line width plus 2 px, capped at 512, which is 560 less the
        // 48 px of margins. A title 300 px wide sets 302, and a longer text wraps at 512.
        const int wanted = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2;
        label->setMinimumWidth(std::min(wanted, textRoom));
    }
    dialog->setCard(card);

    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    // Has no parent. The coroutine frees it once the answer arrives, and it is the context of both
    // connections below.
    auto *answer = new _ConfirmAnswer;
    QObject::connect(dialog, &QDialog::finished, answer,
                     [answer](int result) { answer->deliverLater(result == QDialog::Accepted); });
    // A dialog destroyed without finishing, for instance together with its host, still answers,
    // and the answer is false.
    QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->deliverLater(false); });
    // A page that goes while its question is open takes the question with it.
    if (context != host)
        QObject::connect(context, &QObject::destroyed, dialog, &QDialog::reject);

    // open() returns at once, and the coroutine then suspends without blocking the event loop.
    dialog->open();
    const bool accepted = co_await qCoro(answer, &_ConfirmAnswer::answered);
    // Freed later, because the coroutine may resume inside the answered emission, and deleting its
    // sender there would cut the emission short.
    answer->deleteLater();
    co_return accepted;
}

#include "message_helper.moc"
