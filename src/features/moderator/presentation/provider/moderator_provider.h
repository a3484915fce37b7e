#pragma once

#include "core/providers/change_notifier.h"
#include "features/moderator/data/moderator_service.h"
#include "features/product/data/product_service.h"

#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// The moderation console's shared state: the two review queues, one busy flag for every operation and
// the text of the last failure. Lives for the run; the lists and the message outlast page changes.
//
// The busy flag is plain, not a count: operations may overlap, and the first one to end clears it.
class ModeratorProvider : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ModeratorProvider(IApiService &api = ApiService::instance());
    ~ModeratorProvider() override;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &message() const { return m_message; }
    const QList<PendingProfile> &pendingProfiles() const { return m_pendingProfiles; }
    const QList<Product> &pendingProducts() const { return m_pendingProducts; }

    QCoro::Task<> fetchPendingProducts();
    // The full record of a product (the pending list may carry less); none on failure.
    QCoro::Task<std::optional<Product>> getProductDetail(qint64 productId);
    QCoro::Task<bool> actionProduct(qint64 productId, QString action);

    // Replaces the list; a reply that cannot be read keeps the previous list and sets the message.
    QCoro::Task<> fetchPendingProfiles();
    // None on failure (the message then holds a read error's text).
    QCoro::Task<std::optional<ModeratorProfileDetail>> getProfileDetail(qint64 profileId);
    // True when the service accepted the decision; the decided entries then leave the local list.
    QCoro::Task<bool> actionProfile(qint64 profileId, QString action);

    // The text of a failure that was thrown: the error word of the interface, ": " and the error.
    static QString failureText(const std::exception &error);

private:
    void setLoading(bool loading);
    // The list loads: `read` is the service's reader of one queue, `target` the list it replaces. A
    // failure keeps the list as it was and sets the message.
    template <typename Record>
    QCoro::Task<> loadList(QCoro::Task<QList<Record>> (ModeratorService::*read)(), QList<Record> &target);
    // The detail loads: `read` starts the request; none on failure (the message then holds its text).
    template <typename Record, typename Read>
    QCoro::Task<std::optional<Record>> loadDetail(Read read);
    // The decisions: `send` starts the request; an accepted one takes the entries `decided` names out
    // of `queue`, a refused or failed one sets the message.
    template <typename Record, typename Send, typename Decided>
    QCoro::Task<bool> decide(Send send, QList<Record> &queue, Decided decided);
    // The refusal text of a decision's result map: its message, else the generic error text.
    static QString refusalText(const ApiResult &result);

    ModeratorService m_service;
    ProductService m_products;
    bool m_isLoading = false;
    std::optional<QString> m_message;
    QList<PendingProfile> m_pendingProfiles;
    QList<Product> m_pendingProducts;
};
