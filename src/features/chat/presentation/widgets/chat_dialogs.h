#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <functional>

class OverlayDialog;
class QMenu;
class QWidget;

// The chat page's dialogs, each an overlay of the window opened with open().
namespace ChatDialogs {

using Language = QPair<QString, QString>; // code, name
using LanguageFilter = std::function<QList<Language>(const QString &search)>;
using LanguageChosen = std::function<void(const QString &code, const QString &name)>;

// The language list with its search field. `markedCode` carries a check mark (none when empty). A tap
// on a row closes the dialog, then calls `chosen`; closing it otherwise changes nothing.
OverlayDialog *openLanguageDialog(QWidget *context, const QString &title, const LanguageFilter &filter,
                                  const QString &markedCode, LanguageChosen chosen);

// A spinner that a tap outside does not close; the caller closes it (done()).
OverlayDialog *openLoadingIndicator(QWidget *context);

// The result of a single translation: the untranslated text, a divider and the translation.
OverlayDialog *openTranslationResult(QWidget *context, const QString &languageName, const QString &original,
                                     const QString &translation);

// The message menu's entries.
enum class MenuAction { none, reply, copy, translate };
// Builds the message menu (reply, copy and, for text messages, translate); `picked` runs with the entry
// chosen, or none when the menu is dismissed.
QMenu *buildMessageMenu(QWidget *parent, bool withTranslate, std::function<void(MenuAction)> picked);

} // namespace ChatDialogs
