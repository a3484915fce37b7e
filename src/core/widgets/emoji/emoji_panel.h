#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QToolButton;

// An emoji picker: a category bar (recently used first, then Unicode's groups), a grid and a search
// field. The recently used emoji are kept in the settings store. A pick is reported, never inserted by
// the panel itself.
class EmojiPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecentLimit = 28;
    static constexpr const char *kRecentKey = "emoji_recent";

    explicit EmojiPanel(QWidget *parent = nullptr);

    // The emoji the grid shows now, in order.
    QStringList shownEmojis() const;
    QStringList recent() const { return m_recent; }
    // Shows a category: 0 is the recently used, 1 and on the groups.
    void showCategory(int index);
    int currentCategory() const { return m_category; }
    // Picks an emoji as a click in the grid does.
    void pick(const QString &emoji);

signals:
    void emojiPicked(const QString &emoji);

private:
    void fill(const QStringList &emojis, const QStringList &names);
    void runSearch(const QString &text);
    void saveRecent();

    QLineEdit *m_search = nullptr;
    QListWidget *m_grid = nullptr;
    QButtonGroup *m_tabs = nullptr;
    QStringList m_recent;
    int m_category = -1;
};
