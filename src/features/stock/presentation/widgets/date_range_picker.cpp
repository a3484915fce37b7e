#include "features/stock/presentation/widgets/date_range_picker.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "features/stock/presentation/widgets/stock_filter_bar.h"
#include "i18n/translations.h"

#include <QCalendarWidget>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <memory>

DateRangeCard::DateRangeCard(const std::optional<DateRange> &initial, QWidget *parent)
    : QFrame(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_summary(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this)) {
    setObjectName(QStringLiteral("dateRangeCard"));
    setAttribute(Qt::WA_StyledBackground);
    const QString ground = cssColor(AppColors::opaqueGlass);
    setStyleSheet(
        QStringLiteral("QFrame#dateRangeCard { background-color: ") + ground +
        QStringLiteral("; border: 1px solid rgba(255, 255, 255, 31); border-radius: 12px; }"
                       "QCalendarWidget QWidget { alternate-background-color: ") +
        ground + QStringLiteral("; }QCalendarWidget QAbstractItemView { background-color: ") + ground +
        QStringLiteral("; color: white; selection-background-color: #00ADB5;"
                       " selection-color: white; font-size: 12pt; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: rgba(255, 255, 255, 80); }"
                       "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: ") +
        ground +
        QStringLiteral("; }"
                       "QCalendarWidget QToolButton { color: white; background: transparent; "
                       "font-size: 13pt; font-weight: bold; }"
                       "QCalendarWidget QMenu { background-color: ") +
        ground +
        QStringLiteral("; color: white; }"
                       "QCalendarWidget QSpinBox { background: transparent; color: white; padding: 0 4px; }"
                       "QDialogButtonBox QPushButton { background-color: #00ADB5; color: white; "
                       "padding: 8px 18px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(t().stock.selectDateRange, this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(
        QStringLiteral("color: white; font-size: 16pt; font-weight: bold; background: transparent;"));
    column->addWidget(title);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setStyleSheet(QStringLiteral("color: #00ADB5; font-size: 13pt; background: transparent;"));
    column->addWidget(m_summary);

    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    m_calendar->setMinimumDate(firstDay());
    m_calendar->setMaximumDate(lastDay());
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumSize(380, 300);
    m_calendar->setAccessibleName(t().stock.selectDateRange);
    QTextCharFormat weekend;
    weekend.setForeground(QColor(0xFF, 0x8A, 0x80));
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(QColor(255, 255, 255, 160));
    m_calendar->setHeaderTextFormat(header);
    column->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeCard::chooseDay);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateRangeCard::chooseDay);
    column->addWidget(m_buttons);

    if (initial) {
        m_start = initial->first;
        m_end = initial->second;
        m_calendar->setSelectedDate(initial->second);
    }
    paintRange();
}

void DateRangeCard::chooseDay(const QDate &day) {
    if (!day.isValid() || day < firstDay() || day > lastDay())
        return;
    if (!m_start || m_end || day < *m_start) {
        m_start = day;
        m_end.reset();
    } else {
        m_end = day;
    }
    paintRange();
}

std::optional<DateRange> DateRangeCard::range() const {
    if (m_start && m_end)
        return DateRange{*m_start, *m_end};
    return std::nullopt;
}

void DateRangeCard::paintRange() {
    // Clear the days painted before, then paint the chosen ones.
    if (m_painted) {
        for (QDate d = m_painted->first; d <= m_painted->second; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, QTextCharFormat());
    }
    m_painted.reset();
    if (m_start) {
        const QDate last = m_end.value_or(*m_start);
        QTextCharFormat chosen;
        chosen.setBackground(AppColors::selectionTeal);
        chosen.setForeground(Qt::white);
        chosen.setFontWeight(QFont::Bold);
        QTextCharFormat between;
        QColor faint = AppColors::selectionTeal;
        faint.setAlpha(90);
        between.setBackground(faint);
        between.setForeground(Qt::white);
        for (QDate d = *m_start; d <= last; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, d == *m_start || d == last ? chosen : between);
        m_painted = DateRange{*m_start, last};
    }
    m_summary->setText(m_start ? DateChip::chipText(m_start, m_end.value_or(*m_start))
                               : t().stock.selectDate);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(bool(range()));
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, std::optional<DateRange> initial) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        co_return std::nullopt;
    auto *dialog = new OverlayDialog(host, QColor(0, 0, 0, 138));
    dialog->setObjectName(QStringLiteral("dateRangePicker"));
    auto *card = new DateRangeCard(initial, dialog);
    dialog->setCard(card);
    dialog->setInitialFocus(card->calendar());
    auto chosen = std::make_shared<std::optional<DateRange>>();
    QObject::connect(card->buttons(), &QDialogButtonBox::accepted, dialog, [dialog, card, chosen] {
        *chosen = card->range();
        dialog->accept();
    });
    QObject::connect(card->buttons(), &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<OverlayDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}
