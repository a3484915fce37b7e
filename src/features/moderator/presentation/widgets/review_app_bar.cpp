#include "features/moderator/presentation/widgets/review_app_bar.h"

#include "core/utils/app_colors.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/text/elided_label.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QToolButton>

ReviewAppBar::ReviewAppBar(const QString &title, const QColor &ground, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new ElidedLabel(title, this)) {
    setObjectName(QStringLiteral("reviewAppBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reviewAppBar { background-color: ") + cssColor(ground) +
                  QStringLiteral("; }"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(12);
    m_back->setObjectName(QStringLiteral("reviewBack"));
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), 24, Qt::white));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setAccessibleName(t().shopDetails.back);
    m_back->setToolTip(t().shopDetails.back);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 8px; border-radius: 20px; }"
                                         "QToolButton:hover, QToolButton:focus { background-color: ") +
                          cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }"));
    m_title->setObjectName(QStringLiteral("reviewTitle"));
    m_title->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; color: white; font-size: 18pt;"
                       " font-weight: bold; }"));
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    connect(m_back, &QToolButton::clicked, this, &ReviewAppBar::backRequested);
}

void ReviewAppBar::setTitle(const QString &title) {
    m_title->setFullText(title);
}

QString ReviewAppBar::title() const {
    return m_title->fullText();
}
