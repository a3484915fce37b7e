#pragma once

#include "features/stats/data/models/company_model.h"

#include "features/stats/presentation/widgets/hover_glass_button.h"

class NetworkImageView;

// One company of the companies page: its logo, its name over its category and district, and a forward
// arrow. The mouse over it lightens it and gives it a teal rim and glow; a click opens its details.
class CompanyCard : public HoverGlassButton {
    Q_OBJECT
public:
    static constexpr int kLogoSide = 40;

    explicit CompanyCard(Company company, QWidget *parent = nullptr);

    const Company &company() const { return m_company; }
    // The text under the name: the category, " • " and the district.
    QString subtitle() const;
    // The logo's picture view; hidden until its picture is there (the shop icon shows meanwhile).
    NetworkImageView *logo() const { return m_logo; }

    QSize sizeHint() const override { return {400, 80}; }
    QSize minimumSizeHint() const override { return {160, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect logoRect() const;

    Company m_company;
    NetworkImageView *m_logo;
};
