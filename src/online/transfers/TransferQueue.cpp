/*
 * Builds transfer requests and tracks the running one. A caller takes a request from nextHouse or
 * product, passes it to started, and later hands the reported key to ended. nextHouse only looks,
 * so a house keeps its place in the list until started removes it.
 */
#include "TransferQueue.h"

#include <QUrl>

namespace Zel {

namespace {
const QString kHouseFolder = QStringLiteral("Module/House/");
}

std::optional<TransferRequest> TransferQueue::nextHouse() const
{
    if (m_houses.empty())
        return std::nullopt;
    TransferRequest request;
    request.kind = TransferKind::House;
    request.url = m_houses.front();
    request.folder = kHouseFolder;
    // Taking the URL's path drops a query: an address ending in "/h.zip?v=1" gives
    // "Module/House/h.zip".
    request.key = kHouseFolder + QUrl(request.url).path().section(QLatin1Char('/'), -1);
    return request;
}

TransferRequest TransferQueue::product(const QString& key, const QString& url, const QString& folder)
{
    TransferRequest request;
    request.kind = TransferKind::Product;
    request.key = key;
    request.url = url;
    request.folder = folder;
    return request;
}

void TransferQueue::started(const TransferRequest& request)
{
    if (request.kind == TransferKind::House && !m_houses.empty() && m_houses.front() == request.url)
        m_houses.pop_front();
    m_active = request;
}

std::optional<TransferRequest> TransferQueue::ended(const QString& key)
{
    if (!m_active || m_active->key != key)
        return std::nullopt;
    std::optional<TransferRequest> request = std::move(m_active);
    // Moving from an optional leaves it engaged, so busy() needs this reset to turn false.
    m_active.reset();
    return request;
}

} // namespace Zel
