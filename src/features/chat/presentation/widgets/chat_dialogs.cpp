/*
 * Builds the chat page's overlay dialogs and its message menu. Each dialog is an OverlayDialog
 * over the host of `context`, with the same dimmed barrier; it is given a card widget through
 * setCard and then opened. The language dialog rebuilds its list from the caller's filter on every
 * change to the search text. The message menu writes the triggered entry into shared state,
 * reports it once the menu hides and then deletes itself.
 */
#include "features/chat/presentation/widgets/chat_dialogs.h"

#include "core/utils/css_color.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/looks/progress_ring.h"
#include "core/widgets/text/text_dialog.h"
#include "features/chat/presentation/widgets/chat_palette.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace ChatDialogs {

namespace {
// The 54% black barrier behind every dialog built here.
const QColor kBarrier = colorAt(Qt::black, 0.54);

QFrame *card(QWidget *parent, const QString &name, int width) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFixedWidth(width);
    // The rule uses the frame's own name as its selector, so the background and rounding do not
    // spread to the widgets inside the card.
    frame->setStyleSheet(QStringLiteral("#") + name + QStringLiteral(" { background: ") +
                         AppColors::opaqueGlass.name() + QStringLiteral("; border-radius: 16px; }"));
    return frame;
}

QLabel *title(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("chatDialogTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: white; font-size: 18pt; font-weight: 600; background: transparent;"));
    return label;
}
} // namespace

OverlayDialog *openLanguageDialog(QWidget *context, const QString &heading, const LanguageFilter &filter,
                                  const QString &markedCode, LanguageChosen chosen) {
    auto *dialog = new OverlayDialog(OverlayDialog::hostFor(context), kBarrier);
    dialog->setObjectName(QStringLiteral("chatLanguageDialog"));
    auto *box = card(dialog, QStringLiteral("chatLanguageCard"), 440);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(title(heading, box));

    auto *search = new QLineEdit(box);
    search->setObjectName(QStringLiteral("chatLanguageSearch"));
    search->setPlaceholderText(t().chat.searchLangHint);
    search->setAccessibleName(t().chat.searchLangHint);
    search->addAction(MediaIcons::icon(QStringLiteral("search"), 18, AppColors::selectionTeal),
                      QLineEdit::LeadingPosition);
    search->setStyleSheet(
        QStringLiteral("QLineEdit { background: ") + cssColor(colorAt(Qt::black, 0.12)) +
        QStringLiteral("; color: white; border: none; border-radius: 10px; padding: 8px 10px; }"));
    QPalette look = search->palette();
    // The placeholder's colour is set on the palette, after the style sheet.
    look.setColor(QPalette::PlaceholderText, AppColors::whiteAt(0.54));
    search->setPalette(look);
    layout->addWidget(search);

    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("chatLanguageList"));
    list->setFixedHeight(340);
    list->setFrameShape(QFrame::NoFrame);
    list->setAccessibleName(heading);
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; color: white; font-size: 14pt; }"
                       "QListWidget::item { padding: 8px 6px; border-radius: 8px; }"
                       "QListWidget::item:hover, QListWidget::item:selected { background: ") +
        cssColor(AppColors::whiteAt(0.08)) + QStringLiteral("; color: white; }"));
    layout->addWidget(list);

    const QIcon check = MediaIcons::icon(QStringLiteral("check"), 20, AppColors::selectionTeal);
    // The lambda captures by value, so it keeps working after this function returns. Each call
    // empties the list and rebuilds it from `filter`. The marked language gets a check icon and
    // true under UserRole + 1, the data tests can read.
    auto fill = [list, filter, markedCode, check](const QString &text) {
        list->clear();
        for (const Language &language : filter(text)) {
            auto *item = new QListWidgetItem(language.second, list);
            item->setData(Qt::UserRole, language.first);
            // An empty `markedCode` marks nothing, even when the filter returns a language with an
            // empty code.
            if (!markedCode.isEmpty() && language.first == markedCode) {
                item->setIcon(check);
                item->setData(Qt::UserRole + 1, true);
            }
        }
    };
    // The list is first filled with an empty search; what that shows is up to the filter.
    fill(QString());
    // The list is the context, so the connection ends when the list goes.
    QObject::connect(search, &QLineEdit::textChanged, list, fill);
    // The code and name are read from the item before the dialog is accepted, and `chosen` runs
    // after that. A null `chosen` only closes the dialog.
    auto pick = [dialog, chosen](QListWidgetItem *item) {
        const QString code = item->data(Qt::UserRole).toString();
        const QString name = item->text();
        dialog->accept();
        if (chosen)
            chosen(code, name);
    };
    QObject::connect(list, &QListWidget::itemClicked, dialog, pick);
    QObject::connect(list, &QListWidget::itemActivated, dialog, pick);

    dialog->setCard(box);
    dialog->setInitialFocus(search);
    dialog->open();
    return dialog;
}

OverlayDialog *openLoadingIndicator(QWidget *context) {
    auto *dialog = new OverlayDialog(OverlayDialog::hostFor(context), kBarrier);
    dialog->setObjectName(QStringLiteral("chatLoadingIndicator"));
    // A tap on the barrier does not close the spinner; only the caller does.
    dialog->setBarrierDismissible(false);
    auto *ring = new ProgressRing(dialog);
    ring->setFixedSize(44, 44);
    ring->setColors(AppColors::selectionTeal, Qt::transparent);
    ring->setAccessibleName(t().core.loading);
    dialog->setCard(ring);
    dialog->open();
    return dialog;
}

OverlayDialog *openTranslationResult(QWidget *context, const QString &languageName, const QString &original,
                                     const QString &translation) {
    // The original is dimmed at 70% white and the translation is full white at a larger size; the
    // dialog draws the divider between them.
    return TextDialog::open(
        context, QStringLiteral("chatTranslation"), t().chat.translationDialogTitle(languageName),
        {{original, QStringLiteral("chatTranslationOriginal"),
          QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.7)) + QStringLiteral(";")},
         {translation, QStringLiteral("chatTranslationResult"), QStringLiteral("color: white; font-size: 16pt;")}},
        t().chat.close);
}

QMenu *buildMessageMenu(QWidget *parent, bool withTranslate, std::function<void(MenuAction)> picked) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("chatMessageMenu"));
    // Dismissal of a popup menu ends in aboutToHide, which deletes the menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The translucent background and no frame let the style sheet's rounded corners show.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlag(Qt::FramelessWindowHint);
    menu->setStyleSheet(QStringLiteral("QMenu { background: ") + ChatPalette::menu.name() +
                        QStringLiteral("; border-radius: 12px; padding: 6px 0; }"
                                       "QMenu::item { color: white; padding: 0 22px 0 14px; min-height: 48px;"
                                       " font-size: 14pt; }"
                                       "QMenu::icon { padding-left: 14px; }"
                                       "QMenu::item:selected { background: ") +
                        cssColor(AppColors::whiteAt(0.08)) + QStringLiteral("; }"));
    // The choice is shared by the entries' lambdas and the hide handler. It starts as none, so a
    // dismissed menu reports none.
    auto chosen = std::make_shared<MenuAction>(MenuAction::none);
    auto add = [&](const QString &icon, const QString &text, MenuAction action, const QString &name) {
        QAction *entry = menu->addAction(MediaIcons::icon(icon, 20, Qt::white), text);
        entry->setObjectName(name);
        // Triggering only records the action; nothing is reported here.
        QObject::connect(entry, &QAction::triggered, menu, [chosen, action] { *chosen = action; });
    };
    add(QStringLiteral("reply"), t().chat.reply, MenuAction::reply, QStringLiteral("chatMenuReply"));
    add(QStringLiteral("copy"), t().chat.copy, MenuAction::copy, QStringLiteral("chatMenuCopy"));
    if (withTranslate)
        add(QStringLiteral("translate"), t().chat.translate, MenuAction::translate,
            QStringLiteral("chatMenuTranslate"));
    // The parent is the context, so nothing is reported once the parent goes.
    QObject::connect(menu, &QMenu::aboutToHide, parent, [menu, parent, chosen, picked] {
        // The triggered entry is known only after the menu hides: report on the next turn. A popup
        // menu is hidden, never closed, so it goes by itself.
        QTimer::singleShot(0, parent, [chosen, picked] { picked(*chosen); });
        menu->deleteLater();
    });
    return menu;
}

} // namespace ChatDialogs
