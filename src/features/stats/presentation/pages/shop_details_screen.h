#pragma once

#include "features/stats/data/models/company_model.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class CompaniesProvider;
class QVBoxLayout;
class SidebarProvider;

// One company's full record: its requisites, its information, its photos and video, and its place on
// a map. The company is the one SidebarProvider names; the page loads it each time it opens.
class ShopDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ShopDetailsScreen(QWidget *parent = nullptr);
    ~ShopDetailsScreen() override;

    // One read-only field with its label, or null when the value does not show (none, blank, "-").
    // A free text (the address, the description) is laid out whole up to a generous length, and past it
    // a click away in the text dialog; other values show their start.
    static QWidget *_buildField(const QString &label, const std::optional<QString> &value,
                                bool wholeText = false);
    // A glass card with a bold title, a divider and the fields that show, in order.
    static QWidget *_buildInfoCard(const QString &title, const QList<QWidget *> &fields);

    // What the page shows now: "loading", "notFound" or "record".
    QString state() const { return m_state; }

private:
    QCoro::Task<> _loadData();
    void rebuild();
    QWidget *buildRecord(const CompanyDetail &detail);
    QWidget *buildNotFound();

    SidebarProvider &m_sidebar;
    CompaniesProvider &m_companies;
    QVBoxLayout *m_box = nullptr;
    QWidget *m_content = nullptr;
    QString m_state;
    QString m_key;
    bool m_loadStarted = false;
};
