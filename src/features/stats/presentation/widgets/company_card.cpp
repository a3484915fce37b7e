#include "features/stats/presentation/widgets/company_card.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/text/text_layout.h"
#include "features/stats/presentation/pages/company_media_url.h"
#include "features/stats/presentation/widgets/directory_assets.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int kPadding = 16;
constexpr int kGap = 12;
constexpr int kArrow = 20;
} // namespace

CompanyCard::CompanyCard(Company company, QWidget *parent)
    : HoverGlassButton(parent)
    , m_company(std::move(company))
    , m_logo(new NetworkImageView(this)) {
    setObjectName(QStringLiteral("companyCard"));
    setText(TextLayout::mnemonicFree(m_company.name)); // a name with "&" is no shortcut
    setAccessibleName(m_company.name);
    setAccessibleDescription(subtitle());
    setToolTip(TextLayout::tip(m_company.name));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_logo->setObjectName(QStringLiteral("companyLogo"));
    m_logo->setFit(NetworkImageView::Fit::cover);
    m_logo->setCornerRadius(8);
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_logo->hide();
    connect(m_logo, &NetworkImageView::stateChanged, this, [this](NetworkImageView::State state) {
        m_logo->setVisible(state == NetworkImageView::State::loaded);
    });
    if (m_company.image)
        m_logo->setUrl(QUrl(companyMediaUrl(*m_company.image)), QSize(40, 40));

    connect(this, &QAbstractButton::clicked, this,
            [this] { Providers::of<SidebarProvider>().goToShopDetail(m_company.profileId); });
}

QString CompanyCard::subtitle() const {
    return m_company.category + QStringLiteral(" \u2022 ") + m_company.district;
}

QRect CompanyCard::logoRect() const {
    return QRect(kPadding, (height() - kLogoSide) / 2, kLogoSide, kLogoSide);
}

void CompanyCard::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    m_logo->setGeometry(logoRect());
}

void CompanyCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = hoverProgress();
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);

    if (t > 0) { // the teal glow
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i) {
            QColor glow = AppColors::selectionTeal;
            glow.setAlphaF(0.16 * t / i);
            p.setPen(QPen(glow, 2));
            p.drawRoundedRect(box.adjusted(-i, -i, i, i), 12 + i, 12 + i);
        }
    }
    paintGlassBox(p, box,
                  {AppColors::glassBackground, AppColors::whiteAt(0.12), AppColors::whiteAt(0.08),
                   AppColors::selectionTeal, 12});

    // The logo box: a teal gradient with the shop icon, covered by the picture once it is there.
    const QRectF logo = logoRect();
    QLinearGradient teal(logo.topLeft(), logo.bottomRight());
    teal.setColorAt(0, AppColors::selectionTeal);
    teal.setColorAt(1, AppColors::selectionTeal.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(teal);
    p.drawRoundedRect(logo, 8, 8);
    const QPixmap shop = DirectoryAssets::icon(QStringLiteral("store"), 22, Qt::white, devicePixelRatioF());
    p.drawPixmap(QPointF(logo.center().x() - 11, logo.center().y() - 11), shop);

    // The arrow at the right end.
    const QColor arrowColour = isHovered() ? AppColors::selectionTeal : AppColors::whiteAt(0.38);
    const QPixmap arrow =
        DirectoryAssets::icon(QStringLiteral("arrow_forward"), kArrow, arrowColour, devicePixelRatioF());
    const qreal arrowX = box.right() - kPadding - kArrow;
    p.drawPixmap(QPointF(arrowX, box.center().y() - kArrow / 2.0), arrow);

    // The name over the category and district, each on one line.
    const qreal textLeft = logo.right() + kGap;
    const qreal textWidth = qMax(0.0, arrowX - 8 - textLeft);
    QFont nameFont = font();
    nameFont.setPointSize(14);
    nameFont.setWeight(QFont::DemiBold);
    QFont subFont = font();
    subFont.setPointSize(12);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics subMetrics(subFont);
    const qreal blockHeight = nameMetrics.height() + 2 + subMetrics.height();
    const qreal top = box.center().y() - blockHeight / 2;
    p.setFont(nameFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               TextLayout::elided(m_company.name, nameFont, int(textWidth)));
    p.setFont(subFont);
    p.setPen(AppColors::whiteAt(0.54));
    p.drawText(QRectF(textLeft, top + nameMetrics.height() + 2, textWidth, subMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               TextLayout::elided(subtitle(), subFont, int(textWidth)));
}
