#pragma once

#include "features/home/presentation/pages/splash_steps.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class SplashLogo;
class SplashProgressBar;
class SplashStatusText;
class SplashStepMarker;

// The page of "/": the animated logo, then the three load steps one after the other with their progress,
// then "/dashboard". Every wait belongs to the page: once it is gone nothing more happens.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    // Multiplies every duration of the timeline (tests run it faster); 1 in the application.

    struct LoadStep {
        QString label;
        bool done = false;
    };

    double progress() const { return m_progress; }
    QString statusText() const;
    bool isComplete() const { return m_complete; }
    QString versionText() const { return m_versionText; }
    int currentStep() const { return m_currentStep; }
    QList<LoadStep> steps() const { return m_steps; }

    static constexpr int kStartDelayMs = 600;
    static constexpr int kEndDelayMs = 400;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadVersion();
    QCoro::Task<> startLoading();
    void setStatusText(const QString &text);
    void refreshSteps();
    void goToDashboard();

    // Animations, released with the page.
    QVariantAnimation *m_logoController = nullptr;
    QVariantAnimation *m_progressController = nullptr;
    QVariantAnimation *m_spinController = nullptr;
    QVariantAnimation *m_barAnimation = nullptr;

    double m_progress = 0;
    bool m_complete = false;
    QString m_versionText;
    QList<LoadStep> m_steps;
    int m_currentStep = 0;

    SplashLogo *m_logo = nullptr;
    QWidget *m_statusBlock = nullptr;
    QGraphicsOpacityEffect *m_statusOpacity = nullptr;
    SplashStatusText *m_status = nullptr;
    SplashProgressBar *m_bar = nullptr;
    QWidget *m_stepList = nullptr;
    QList<SplashStepMarker *> m_markers;
    QList<QLabel *> m_stepLabels;
    QLabel *m_version = nullptr;
};
