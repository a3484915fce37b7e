#pragma once

#include <QColor>
#include <QDate>
#include <QIcon>
#include <QLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// The status control: shows the chosen value's label and a down arrow; its menu lists the four
// values as coloured strips. Only a choice from the open menu counts (no wheel or arrow-key steps).
class StockStatusButton : public QPushButton {
    Q_OBJECT
public:
    // The values in their order with their strip colours ("all" has none).
    static const QList<std::pair<QString, QColor>> &statusColors();
    // The label of a value in the interface language; the empty text for any other value.
    static QString labelOf(const QString &value);

    explicit StockStatusButton(QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const { return m_value; }
    QMenu *statusMenu() const { return m_menu; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every choice from the menu, also the value already chosen.
    void chosen(const QString &value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kTextRoom = 50; // the paddings round the label, the arrow's room and the border
    void showLabel(); // the chosen value's label, cut with an ellipsis when the button is short
    QString m_value;
    QMenu *m_menu;
};

// The date chip: the range's text (or the hint), a calendar icon and, while a range is set, a red
// clear icon. A press on the chip asks for a range; one on the clear icon clears it.
class DateChip : public QPushButton {
    Q_OBJECT
public:
    explicit DateChip(QWidget *parent = nullptr);
    // The chip's text for a range: "1.3 - 15.4.2025"; the hint without a range.
    static QString chipText(const std::optional<QDate> &start, const std::optional<QDate> &end);
    void setRange(const std::optional<QDate> &start, const std::optional<QDate> &end);
    QToolButton *clearButton() const { return m_clear; }

signals:
    void cleared();

private:
    QLabel *m_text;
    QLabel *m_calendar;
    QToolButton *m_clear;
};

// An export button: an icon and a bold white label on a gradient. While busy (its export is under way)
// a turning ring stands in for the icon and the screen reader hears the loading text; it stays enabled.
class ExportButton : public QPushButton {
    Q_OBJECT
public:
    ExportButton(const QString &text, const QString &iconName, const QColor &from, const QColor &to,
                 const QString &tooltip, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_turn != nullptr; }

private:
    void paintTurn();

    QIcon m_icon;
    QString m_tooltip;
    QTimer *m_turn = nullptr;
    double m_phase = 0;
};

// The filter bar's layout: the row of controls with the search at its end, taking the rest of the row;
// when the row cannot hold the controls at their full width and the search at its least (room for
// typing), the search goes on a line of its own under the controls, across the bar. Its height
// follows its width.
class StockFilterLayout : public QLayout {
public:
    static constexpr int kGap = 15;     // between the controls and the search on one line
    static constexpr int kLineGap = 12; // between the two lines

    // Lays out `controls` and `search` inside `bar`, whose layout it becomes.
    StockFilterLayout(QWidget *controls, QWidget *search, QWidget *bar);
    ~StockFilterLayout() override;

    // Whether the search stood on a line of its own at the last layout.
    bool searchOnOwnLine() const { return m_ownLine; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    bool oneLine(int innerWidth) const;
    QLayoutItem *controls() const { return m_items.value(0); }
    QLayoutItem *search() const { return m_items.value(1); }
    int searchLeast() const;

    QList<QLayoutItem *> m_items;
    bool m_ownLine = false;
};
