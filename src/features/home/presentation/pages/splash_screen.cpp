/*
 * Shows the start-up page: an animated logo, then a status block whose line, progress bar and step
 * list follow three load steps run one after another, and finally a move to "/dashboard". The
 * constructor builds the layout, reads the version and starts the logo and spin animations. After
 * kStartDelayMs it fades the status block in and starts startLoading as a detached coroutine. Each
 * step moves m_currentStep, retitles the status, awaits the step's action and, whatever it throws,
 * marks the step done, animates the bar and calls refreshSteps. The helper widgets read public
 * fields the page sets and repaint from the shared animations.
 */
#include "features/home/presentation/pages/splash_screen.h"

#include "core/utils/app_colors.h"

#include "core/utils/app_clock.h"

#include "core/router/app_router.h"
#include "core/utils/detached.h"
#include "core/widgets/assets/image_assets.h"
#include "i18n/translations.h"
#include "zarn_config.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// kGreen marks completion three times over: the finished bar, the done markers and the ready
// status line.
const QColor kOrangeLight(0xFF, 0x8A, 0x3D);
const QColor kGreen(0x00, 0xE6, 0x76);

// A 0..1 animation whose value a widget reads while it paints.
QVariantAnimation *makeAnimation(QObject *owner, int durationMs, const QEasingCurve &curve,
                                 QWidget *repaint) {
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The duration is held to at least 1 ms, so a zero or negative duration still gives an
    // animation that runs and ends at 1.0.
    animation->setDuration(qMax(1, durationMs));
    animation->setEasingCurve(curve);
    // repaint may be null when the caller handles valueChanged itself, as the progress and spin
    // controllers do.
    if (repaint)
        QObject::connect(animation, &QVariantAnimation::valueChanged, repaint, qOverload<>(&QWidget::update));
    return animation;
}

double valueOf(const QVariantAnimation *animation) {
    // A null animation reads as 0, so a widget painted before its controller is set draws its
    // start state.
    return animation ? animation->currentValue().toDouble() : 0.0;
}

} // namespace

// The logo block: the glowing circle with the logo and the "Zarn" title, faded in and scaled by the logo
// animation.
class SplashLogo : public QWidget {
public:
    static constexpr int kCircle = 250;
    static constexpr int kGlow = 42;

    explicit SplashLogo(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("splashLogo"));
        setAccessibleName(QStringLiteral("Zarn"));
        m_titleFont = font();
        m_titleFont.setPointSize(42);
        m_titleFont.setBold(true);
        m_titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        const int titleHeight = QFontMetrics(m_titleFont).height();
        // The widget is the circle with kGlow on each side, then the title with 24 pixels above
        // and 8 below: with a title height h that is 334 wide and 324 + h high.
        setFixedSize(kCircle + 2 * kGlow, kGlow + kCircle + 24 + titleHeight + 8);
    }

    QVariantAnimation *controller = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        // t runs 0..1 over the logo controller; the OutElastic scale overshoots past 1 before it
        // settles, while the opacity reads progress t*2 capped at 1, e.g. t = 0.25 gives
        // InQuad(0.5) = 0.25 and full opacity comes at t = 0.5.
        const double t = valueOf(controller);
        const QEasingCurve elastic(QEasingCurve::OutElastic);
        const double scale = elastic.valueForProgress(t);
        const double opacity = QEasingCurve(QEasingCurve::InQuad).valueForProgress(qMin(1.0, t * 2.0));
        // At t = 0 both are 0, so nothing is painted.
        if (opacity <= 0.0 || scale <= 0.0)
            return;

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(opacity);
        // Scaling happens about the widget's centre: translate there, scale, translate back.
        const QPointF centre(width() / 2.0, height() / 2.0);
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);

        // The orange glow: 20 % at the circle's edge fading out over the blur.
        const QPointF circleCentre(width() / 2.0, kGlow + kCircle / 2.0);
        // The glow holds 20 % out to 85 % of the circle's share of its radius: r = 127 and the
        // glow radius is 169, so that stop sits at 127/169 × 0.85 ≈ 0.64, then fades to
        // transparent at 169 pixels.
        const double r = kCircle / 2.0 + 2;
        QRadialGradient glow(circleCentre, r + kGlow);
        QColor inner = AppColors::brandOrange;
        inner.setAlphaF(0.2);
        QColor outer = AppColors::brandOrange;
        outer.setAlphaF(0.0);
        glow.setColorAt(0.0, inner);
        glow.setColorAt(r / (r + kGlow) * 0.85, inner);
        glow.setColorAt(1.0, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(circleCentre, r + kGlow, r + kGlow);

        const QRectF circle(circleCentre.x() - kCircle / 2.0, kGlow, kCircle, kCircle);
        // The fitted logo is cached in m_logo and rebuilt only when absent or when the device
        // pixel ratio changed, e.g. after the window moves to another screen.
        if (m_logo.isNull() || !qFuzzyCompare(m_logo.devicePixelRatio(), devicePixelRatioF()))
            m_logo = ImageAssets::fitted(QString::fromLatin1(ImageAssets::appLogo), circle.size().toSize(),
                                         devicePixelRatioF());
        const QPixmap &logo = m_logo;
        if (!logo.isNull()) {
            // Dividing by the pixmap's ratio gives its logical size, so a 2× pixmap is drawn at
            // half its pixel size, centred in the circle.
            const QSizeF logical = QSizeF(logo.size()) / logo.devicePixelRatio();
            p.drawPixmap(
                QRectF(circle.center() - QPointF(logical.width() / 2, logical.height() / 2), logical), logo,
                QRectF(logo.rect()));
        }

        // The title with its left-to-right orange gradient.
        const QRectF titleRect(0, circle.bottom() + 24, width(), QFontMetrics(m_titleFont).height());
        QPainterPath path;
        const QFontMetricsF fm(m_titleFont);
        const QString title = QStringLiteral("Zarn");
        const double textWidth = fm.horizontalAdvance(title);
        // The baseline sits one ascent below the title rect's top, and the text is centred by its
        // advance width.
        path.addText(QPointF((width() - textWidth) / 2.0, titleRect.top() + fm.ascent()), m_titleFont, title);
        // The gradient spans the text's own bounds, not the widget, so its colours run from the
        // first letter to the last.
        QLinearGradient gradient(path.boundingRect().topLeft(), path.boundingRect().topRight());
        gradient.setColorAt(0, AppColors::brandOrange);
        gradient.setColorAt(1, kOrangeLight);
        p.fillPath(path, gradient);
    }

private:
    QFont m_titleFont;
    QPixmap m_logo;
};

// The status line; a new text cross-fades in over the old one.
class SplashStatusText : public QWidget {
public:
    explicit SplashStatusText(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("splashStatus"));
        m_font = font();
        m_font.setPointSize(18);
        m_font.setWeight(QFont::Medium);
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // The height fits one line of the status font plus 4 pixels.
        setFixedHeight(QFontMetrics(m_font).height() + 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QString text() const { return m_text; }
    void setText(const QString &text, const QColor &color, int fadeMs) {
        // The same text in the same colour does nothing and leaves a running fade alone; the same
        // text in a new colour, such as the green of completion, still cross-fades.
        if (text == m_text && color == m_color)
            return;
        // The old text becomes the one that fades out; if a fade was running, what it was fading
        // out is dropped.
        m_previous = m_text;
        m_previousColor = m_color;
        m_text = text;
        m_color = color;
        setAccessibleName(text);
        // The fade is made on first use and reused; stopping before start restarts it from 0 when
        // a text arrives mid-fade.
        if (!m_fade) {
            m_fade = makeAnimation(this, fadeMs, QEasingCurve::Linear, this);
        }
        m_fade->stop();
        m_fade->setDuration(qMax(1, fadeMs));
        m_fade->start();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        // With no fade yet or none running, the current text draws at full opacity; the previous
        // one is drawn only mid-fade and only when it is not empty.
        const double t = m_fade && m_fade->state() == QAbstractAnimation::Running ? valueOf(m_fade) : 1.0;
        if (t < 1.0 && !m_previous.isEmpty()) {
            p.setOpacity(1.0 - t);
            p.setPen(m_previousColor);
            p.drawText(rect(), Qt::AlignCenter, m_previous);
        }
        p.setOpacity(t);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QFont m_font;
    QString m_text;
    QString m_previous;
    QColor m_color = AppColors::whiteAt(0.6);
    QColor m_previousColor = AppColors::whiteAt(0.6);
    QVariantAnimation *m_fade = nullptr;
};

// The 400 × 8 bar: white at 10 % track, the bar orange while loading and green once complete.
class SplashProgressBar : public QWidget {
public:
    explicit SplashProgressBar(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("splashProgress"));
        setFixedSize(400, 8);
        setAccessibleName(t().accessible.loadingProgress);
    }
    // The drawn fraction, moved by the page's bar animation; painting clamps it to 0..1.
    double shown = 0;
    bool complete = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double radius = height() / 2.0; // radius 10, clipped to the bar's height
        p.setBrush(AppColors::whiteAt(0.1));
        p.drawRoundedRect(rect(), radius, radius);
        // The filled part is shown times the width, e.g. 2 of 3 steps gives about 267 of 400
        // pixels; at 0 only the track is drawn.
        const double w = qBound(0.0, shown, 1.0) * width();
        if (w > 0) {
            p.setBrush(complete ? kGreen : AppColors::brandOrange);
            p.drawRoundedRect(QRectF(0, 0, w, height()), radius, radius);
        }
    }
};

// The marker in front of a step's label: a check in a circle (done), a turning sync sign (current) or
// an empty circle (to come).
class SplashStepMarker : public QWidget {
public:
    enum class State { upcoming, current, done };

    explicit SplashStepMarker(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(20, 20);
    }
    // Both are set by the page; one spin animation is shared by every marker, and only current
    // markers repaint on its ticks.
    State state = State::upcoming;
    QVariantAnimation *spin = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        switch (state) {
        case State::done: {
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(c, 9.2, 9.2);
            QPen pen(AppColors::darkGround, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QPointF pts[] = {c + QPointF(-4.2, 0.2), c + QPointF(-1.2, 3.2), c + QPointF(4.4, -2.8)};
            p.drawPolyline(pts, 3);
            break;
        }
        case State::current: {
            p.translate(c);
            // One full turn per spin loop: 360 degrees times the 0..1 value.
            p.rotate(360.0 * valueOf(spin));
            QPen pen(AppColors::brandOrange, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double r = 5.2;
            const QRectF box(-r, -r, 2 * r, 2 * r);
            // Qt arcs take sixteenths of a degree: two 130-degree arcs starting at 30 and 210
            // degrees leave two 50-degree gaps facing each other.
            p.drawArc(box, 30 * 16, 130 * 16);
            p.drawArc(box, 210 * 16, 130 * 16);
            // Arrow heads at the arcs' ends.
            for (double a : {160.0, 340.0}) {
                // a is each arc's end angle; y is negated because screen y grows downward, and
                // each head is two strokes drawn back along the travel direction, splayed 1.8 to
                // either side of the radius.
                const double rad = qDegreesToRadians(a);
                const QPointF tip(r * std::cos(rad), -r * std::sin(rad));
                const QPointF along(-std::sin(rad), -std::cos(rad)); // direction of travel (anticlockwise)
                const QPointF out(std::cos(rad), -std::sin(rad));
                p.drawLine(tip, tip - along * 2.4 + out * 1.8);
                p.drawLine(tip, tip - along * 2.4 - out * 1.8);
            }
            break;
        }
        case State::upcoming:
            p.setPen(QPen(AppColors::whiteAt(0.24), 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 6.0, 6.0);
            break;
        }
    }
};

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("splashScreen"));
    // The page paints every pixel itself, since paintEvent fills the whole rect with the gradient,
    // so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);

    m_logo = new SplashLogo(this);

    m_statusBlock = new QWidget(this);
    m_statusBlock->setObjectName(QStringLiteral("splashStatusBlock"));
    auto *block = new QVBoxLayout(m_statusBlock);
    block->setContentsMargins(60, 0, 60, 0);
    block->setSpacing(0);
    m_status = new SplashStatusText(m_statusBlock);
    block->addWidget(m_status);
    block->addSpacing(16);
    m_bar = new SplashProgressBar(m_statusBlock);
    block->addWidget(m_bar, 0, Qt::AlignHCenter);
    block->addSpacing(20);
    m_stepList = new QWidget(m_statusBlock);
    m_stepList->setObjectName(QStringLiteral("splashSteps"));
    // The fixed height keeps the block from shifting as rows appear; the stretch added here stays
    // below the rows, because refreshSteps inserts each row at its own index, ahead of it.
    m_stepList->setFixedHeight(110);
    auto *steps = new QVBoxLayout(m_stepList);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);
    steps->addStretch();
    block->addWidget(m_stepList);
    // The status block starts fully transparent; the progress controller raises it to 1 once
    // loading starts.
    m_statusOpacity = new QGraphicsOpacityEffect(m_statusBlock);
    m_statusOpacity->setOpacity(0.0);
    m_statusBlock->setGraphicsEffect(m_statusOpacity);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("splashVersion"));
    m_version->setTextFormat(Qt::PlainText);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, 51); font-size: 12pt; background: transparent;"));

    // The stretches share the spare height 3:2:1 above the logo, between logo and status block,
    // and above the version.
    column->addStretch(3);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addStretch(2);
    column->addWidget(m_statusBlock);
    column->addStretch(1);
    column->addWidget(m_version);

    // 1. The version, read while the rest runs.
    loadVersion();

    // 2. The animations: the spin repeats, the logo runs once.
    m_logoController = makeAnimation(this, AppClock::ms(1200), QEasingCurve::Linear, m_logo);
    m_logo->controller = m_logoController;
    // No repaint target: its valueChanged drives the status block's opacity instead.
    m_progressController = makeAnimation(this, AppClock::ms(800), QEasingCurve::InQuad, nullptr);
    connect(m_progressController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_statusOpacity->setOpacity(v.toDouble()); });
    m_spinController = makeAnimation(this, AppClock::ms(1000), QEasingCurve::Linear, nullptr);
    // -1 loops without end, so the markers keep turning until the page is gone.
    m_spinController->setLoopCount(-1);
    connect(m_spinController, &QVariantAnimation::valueChanged, this, [this] {
        for (SplashStepMarker *marker : std::as_const(m_markers)) {
            if (marker->state == SplashStepMarker::State::current)
                marker->update();
        }
    });
    // Made by hand rather than by makeAnimation, because its start and end values are set per
    // step, from the drawn fraction to the new one.
    m_barAnimation = new QVariantAnimation(this);
    m_barAnimation->setDuration(AppClock::ms(500));
    m_barAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_bar->shown = v.toDouble();
        m_bar->update();
    });
    m_spinController->start();
    m_logoController->start();

    // 3. The status block and the steps, 600 ms later while the page is still there.
    QTimer::singleShot(AppClock::ms(kStartDelayMs), this, [this] {
        // The timer's context is this page, so the lambda does not run if the page is gone before
        // the delay.
        m_progressController->start();
        // startLoading runs detached; it guards itself with a QPointer because the page can be
        // destroyed while it is suspended.
        startDetached(startLoading(), QStringLiteral("Splash loading"));
    });
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::statusText() const {
    return m_status->text();
}

void SplashScreen::loadVersion() {
    const QString version = QString::fromUtf8(ZarnConfig::appVersion);
    // An empty build version only logs a warning; the label and m_versionText stay empty.
    if (version.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Versiyani olishda xatolik: ") +
                                    QStringLiteral("the build carries no version");
        return;
    }
    m_versionText = QStringLiteral("v") + version;
    m_version->setText(m_versionText);
}

void SplashScreen::setStatusText(const QString &text) {
    // The colour follows m_complete, so the ready text set after completion turns green while the
    // step titles before it stay grey.
    m_status->setText(text, m_complete ? kGreen : AppColors::whiteAt(0.6), AppClock::ms(300));
}

void SplashScreen::refreshSteps() {
    auto *layout = static_cast<QVBoxLayout *>(m_stepList->layout());
    // The rows are made once, when the steps are made; afterwards only their look changes.
    if (m_markers.size() != m_steps.size()) {
        for (qsizetype i = m_markers.size(); i < m_steps.size(); ++i) {
            auto *row = new QWidget(m_stepList);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(8);
            line->addStretch();
            auto *marker = new SplashStepMarker(row);
            marker->spin = m_spinController;
            auto *label = new QLabel(m_steps[i].label, row);
            label->setObjectName(QStringLiteral("splashStep") + QString::number(i));
            label->setTextFormat(Qt::PlainText);
            line->addWidget(marker);
            line->addWidget(label);
            line->addStretch();
            // Inserting at i places the row above the stretch, so rows stay in step order at the
            // top of the list.
            layout->insertWidget(int(i), row);
            m_markers.append(marker);
            m_stepLabels.append(label);
        }
    }
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        SplashStepMarker::State state = SplashStepMarker::State::upcoming;
        QString color = QStringLiteral("rgba(255, 255, 255, 61)");
        // done takes precedence over current, so a finished step shows the check and green even
        // while m_currentStep still points at it.
        if (m_steps[i].done) {
            state = SplashStepMarker::State::done;
            color = QStringLiteral("#00E676");
        } else if (i == m_currentStep) {
            state = SplashStepMarker::State::current;
            color = QStringLiteral("rgba(255, 255, 255, 179)");
        }
        m_markers[i]->state = state;
        m_markers[i]->update();
        m_stepLabels[i]->setStyleSheet(QStringLiteral("font-size: 15pt; background: transparent; color: ") +
                                       color + QLatin1Char(';'));
    }
}

QCoro::Task<> SplashScreen::startLoading() {
    // self turns null if the page is deleted while the coroutine is suspended; it is checked after
    // each await before any member is touched.
    QPointer<SplashScreen> self(this);

    // Labels in the language of this moment.
    const auto &texts = t().splash;
    // The labels are read once here, so a language change during loading does not retitle the
    // steps.
    m_steps = {{texts.loadingRegions}, {texts.loadingCompanies}, {texts.loadingProfile}};
    refreshSteps();

    for (int i = 0; i < int(m_steps.size()); ++i) {
        if (!self)
            co_return;
        m_currentStep = i;
        setStatusText(m_steps[i].label);
        refreshSteps();

        const QString label = m_steps[i].label;
        // A missing step or action only logs a warning; the step still counts as done below.
        const std::optional<SplashSteps::Step> step = SplashSteps::step(i);
        const QString failurePrefix =
            QStringLiteral("Splash yuklash xatosi [") + label + QStringLiteral("]: ");
        if (!step || !step->action) {
            qWarning().noquote() << failurePrefix + QStringLiteral("no load step is registered");
        } else {
            // Any exception from a step is logged and swallowed, so one failing load stops neither
            // the others nor the move to the dashboard.
            try {
                co_await step->action();
            } catch (const std::exception &e) {
                qWarning().noquote() << failurePrefix + QString::fromUtf8(e.what());
            } catch (...) {
                qWarning().noquote() << failurePrefix + QStringLiteral("unknown failure");
            }
        }
        // The page may have been deleted during the await; leaving here keeps its members
        // untouched.
        if (!self)
            co_return;

        // The fraction counts finished steps, e.g. 2/3 after the second of three.
        m_progress = double(i + 1) / double(m_steps.size());
        m_steps[i].done = true;
        // Stopping and restarting from m_bar->shown lets a bar still moving toward the last
        // fraction go on from where it is drawn.
        m_barAnimation->stop();
        m_barAnimation->setStartValue(m_bar->shown);
        m_barAnimation->setEndValue(m_progress);
        m_barAnimation->start();
        refreshSteps();
    }

    // m_complete is set before the ready text so that setStatusText picks green.
    m_complete = true;
    m_bar->complete = true;
    m_bar->update();
    setStatusText(t().splash.ready);
    // The timer is tied to this page, so no navigation runs if the page is gone.
    QTimer::singleShot(AppClock::ms(kEndDelayMs), this, &SplashScreen::goToDashboard);
}

void SplashScreen::goToDashboard() {
    // Navigator::of(this) is tried first, AppRouter::rootNavigatorKey second; if both are null the
    // page stays where it is.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        navigator = AppRouter::rootNavigatorKey;
    if (navigator)
        navigator->go(QStringLiteral("/dashboard"));
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The gradient runs diagonally from the page's top-left corner to its bottom-right corner.
    QLinearGradient background(rect().topLeft(), rect().bottomRight());
    background.setColorAt(0.0, QColor(0x1A, 0x2A, 0x2E));
    background.setColorAt(0.5, AppColors::darkGround);
    background.setColorAt(1.0, QColor(0x16, 0x22, 0x26));
    p.fillRect(rect(), background);
}
