#pragma once

#include "features/product/data/models/menu_model.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class SidebarProvider;

// One clickable line of the side menu: an optional icon, the label and, for a section header, the arrow.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Arrow { none, up, down };
    struct Look {
        QString icon; // resource name, empty for none
        int fontPt = 14;
        double textOpacity = 0.7;
        int indent = 16; // left inner space
        Arrow arrow = Arrow::none;
        int radius = 0;
        int height = 44;
    };

    SidebarRow(const QString &label, Look look, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Where the label goes in a row of the given width; long labels wrap.
    QRect textRect(int width, int height) const;

    Look m_look;
    bool m_selected = false;
    bool m_hovered = false;
    QPixmap m_icon;
};

// The left column of the seller console: the brand band, the menu of the console's pages in sections,
// the language choice (kept for the next runs) and the sign-out. What is selected and open belongs to
// SidebarProvider; the menu is redrawn from it whenever it notifies and whenever the language changes.
class SidebarMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;

    explicit SidebarMenu(QWidget *parent = nullptr);
    ~SidebarMenu() override;

    // The codes of the language list, in its order ("uz", "ru", "en", "zh").
    static QStringList languageCodes();

signals:
    // The sign-out row was clicked; the console that holds the menu runs the sign-out.
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildEntries();
    void retranslate();
    void onLanguagePicked(int index);

    SidebarProvider &m_sidebar;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_entries;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    SidebarRow *m_logout = nullptr;
};
