// What the download window is asked to fetch, one transfer at a time: the
// house packages the user asked for, in order, and the one request that is
// running. A transfer that ends, with its file or without, is matched to
// the request it was started for; an end that belongs to no running request
// changes nothing. Plain logic: no network, no scene.
#pragma once

#include <QString>

#include <list>
#include <optional>

namespace Zel {

// What a transfer fetches: a product's file (model package, picture,
// module) or a whole house package.
enum class TransferKind { Product, House };

struct TransferRequest {
    TransferKind kind = TransferKind::Product;
    // The target folder and file name the transfer reports when it ends
    // ("Module/Mesh/a.zip", "Module/House/alice_h.zip").
    QString key;
    QString url;
    // The local folder the file goes into.
    QString folder;
};

class TransferQueue {
public:
    // The house packages still waiting, oldest first (their addresses).
    std::list<QString>& houses() { return m_houses; }
    const std::list<QString>& houses() const { return m_houses; }

    // The request of the first waiting house; none when no house waits.
    std::optional<TransferRequest> nextHouse() const;
    // A request for the product file filed under `key`, fetched from `url`.
    static TransferRequest product(const QString& key, const QString& url, const QString& folder);

    // A transfer runs.
    bool busy() const { return m_active.has_value(); }
    const std::optional<TransferRequest>& active() const { return m_active; }

    // The transfer of `request` has started: a house leaves the waiting list.
    void started(const TransferRequest& request);
    // The transfer that ended under `key` with its file, or without one:
    // the request it answers, which is then no longer running; none when
    // no running request has that key. A failure drops only its own
    // request: the houses that wait stay.
    std::optional<TransferRequest> ended(const QString& key);

private:
    std::list<QString> m_houses;
    std::optional<TransferRequest> m_active;
};

} // namespace Zel
