#pragma once

#include "core/services/picture_decoder.h"

#include <QImage>
#include <QSizeF>

class QWidget;

// What picture a view needs for the size it is drawn at now, and whether it must ask for it again.
//
// Every view that shows a picture from outside asks for its box in device pixels: the size it is drawn
// at (the view's rectangle for a picture that fills it, the rectangle it is fitted inside for one shown
// whole, times the zoom of a view that zooms) times the device pixel ratio of its window. It asks again,
// for the larger box, only when it grows past the largest box it asked for by more than a quarter in
// either direction, and never once it holds the whole stored picture (a larger box would bring the same
// pixels). Shrinking never asks again, nor does a box already asked for, so no view asks in a loop,
// whatever the loader keeps in memory; a failed ask is not repeated either. The view keeps the picture it
// was given and shows it meanwhile.
class PictureNeed {
public:
    // A box grows past what is held when it is this much larger in either direction.
    static constexpr qreal kGrowth = 1.25;
    // The largest box a view asks for, in pixels: a zoomed view's result of four-byte pixels takes at
    // most a quarter of what one decode may use, which leaves the decoder's own work room within it.
    static constexpr qint64 kLargestBoxPixels = PictureDecoder::kWorkBudget / 4 / 4;

    // The box for a picture drawn `points` large, `zoom` times, on a window of `ratio` device pixels a
    // point; invalid when nothing is drawn.
    static PictureBox boxFor(QSizeF points, qreal ratio, PictureBox::Fit fit, qreal zoom = 1.0);
    // The device pixels a point of the widget is drawn with now (its window's screen's ratio).
    static qreal ratioOf(const QWidget *widget);

    // Whether the view must ask for `now`: it asked for nothing yet, or `now` is larger by more than a
    // quarter in either direction than the largest box it asked for, and what it holds is not the whole
    // picture.
    bool needs(const PictureBox &now) const;
    // The view asks for `box`.
    void asking(const PictureBox &box);
    // What came for `box` (a null image: the ask failed, and is not repeated).
    void received(const QImage &image, const PictureBox &box);
    // A new picture: nothing asked, nothing held.
    void reset() { *this = PictureNeed(); }

    // The largest box asked for so far (invalid: none).
    PictureBox asked() const { return m_asked; }
    // How many boxes were asked for since the last reset.
    int asks() const { return m_asks; }
    // Whether the picture held is the whole stored picture.
    bool holdsWhole() const { return m_whole; }

private:
    PictureBox m_asked;
    int m_asks = 0;
    bool m_whole = false;
};
