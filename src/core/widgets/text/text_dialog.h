#pragma once

#include <QList>
#include <QString>

class OverlayDialog;
class QWidget;
class WrapLabel;

// The selectable text dialog: an overlay card with a title over one or more texts, each whole whatever
// its length, wrapping inside the card, scrolling, selectable and copied with the keys or the context
// menu, a line between two texts, and a close button. The chat's translation shows in it, and so does
// the whole of a free text that a page shows only the start of.
namespace TextDialog {

struct Text {
    QString text;
    QString objectName;
    QString style; // style-sheet declarations of its label ("color: white; font-size: 16pt;")
};

// Opens the dialog above the window of `context`. The dialog is named `name` + "Dialog", its card
// `name` + "Card" and its close button `name` + "Close".
OverlayDialog *open(QWidget *context, const QString &name, const QString &title, const QList<Text> &texts,
                    const QString &closeText);

// A free text from outside (a description, an address) as a page shows it: `label` lays out the whole
// text up to TextLayout::kMaxFreeTextChars characters. A longer one shows its start and an ellipsis, and
// under it a button that opens the whole text in the dialog, titled `title`. Gives what the page puts in
// its place: the label, or a column of the label and the button.
QWidget *wholeText(WrapLabel *label, const QString &title);

} // namespace TextDialog
