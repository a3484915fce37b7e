#pragma once

#include <QDate>
#include <QFrame>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QCalendarWidget;
class QDialogButtonBox;
class QLabel;

using DateRange = std::pair<QDate, QDate>;

// The card of the date-range picker: a month calendar from 1 January 2020 to 1 January 2030 on which
// the first click sets the range's first day and the next its last day (a day before the first starts
// anew); the chosen days show in teal.
class DateRangeCard : public QFrame {
    Q_OBJECT
public:
    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2030, 1, 1); }

    explicit DateRangeCard(const std::optional<DateRange> &initial, QWidget *parent = nullptr);

    // What a click on a day does.
    void chooseDay(const QDate &day);
    std::optional<DateRange> range() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    void paintRange();

    QCalendarWidget *m_calendar;
    QLabel *m_summary;
    QDialogButtonBox *m_buttons;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::optional<DateRange> m_painted;
};

// Asks for a range of days over the context's window; nothing when the user cancels.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, std::optional<DateRange> initial);
