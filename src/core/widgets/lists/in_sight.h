#pragma once

#include <functional>

class QWidget;

// Where a long list and the widgets inside its cards meet. A list that makes its cards only near its view
// (WindowedGrid) tells each card when it comes into sight and when it leaves it; a widget inside a card
// that waits with its work until then (a picture waits with its download) watches for it. Neither knows
// the other's class.
namespace InSight {

// What a watching widget does when its card comes into sight (true) or leaves it (false).
using Watch = std::function<void(bool inSight)>;

// Marks `list` as one that tells its cards when they are in sight (`tells`), or as one that does not:
// a list of that kind nested inside a telling one shows its cards whole.
void markList(QWidget *list, bool tells);
// Whether `widget` is inside a card of a telling list (the nearest marked list decides).
bool isHeld(const QWidget *widget);
// Keeps `watch` for `widget` (in place of one given before), to be called whenever a telling list tells
// the card holding the widget; gives isHeld(widget). The watch goes with the widget.
bool watch(QWidget *widget, Watch watch);
// Calls the watches of the widgets inside `card` (the card's own included).
void tell(QWidget *card, bool inSight);

} // namespace InSight
