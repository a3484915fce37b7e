#pragma once

#include <QWidget>

class QVariantAnimation;

// The glowing bar of the sign-in pages that shows how far a submission has got: a grey track 450 wide
// and 6 high with 20 of free space below it, and a blue fill `progress` × 450 wide. Every change of
// `progress` animates the fill from its current width to the new one over one second.
//
// The widget is taller than the bar: the glow of the fill reaches above it. trackTop() tells where the
// track begins; the space below the track is part of the widget.
class CustomLinearProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 450;
    static constexpr int kTrackHeight = 6;
    static constexpr int kSpaceBelow = 20;
    static constexpr int kGlowAbove = 14;
    static constexpr int kAnimationMs = 1000;

    explicit CustomLinearProgressIndicator(double progress = 0, QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Not clamped: the pages pass fractions from 0 to 1.
    void setProgress(double progress);

    // The fraction the fill shows now (it trails `progress` while the animation runs).
    double displayedProgress() const { return m_displayed; }
    bool isAnimating() const;

    static int trackTop() { return kGlowAbove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress;
    double m_displayed;
    QVariantAnimation *m_animation;
};
