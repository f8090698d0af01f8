/*
 * Removes a destination by filtering a copy of the list and writing it back through setServers(),
 * whose lock test and read-back decide the final answer.
 */
#include "core/facade/rtmp_servers.h"

#include <algorithm>

namespace core::facade {

bool RtmpServers::removeServer(QString const& uid)
{
    if (isLocked())
        return false;
    RtmpServer named;
    named.uid = uid;
    QList<RtmpServer> list = servers();
    auto const kept =
        std::remove_if(list.begin(), list.end(), [&named](RtmpServer const& e) { return e.sameUid(named); });
    if (kept == list.end())
        return false;
    list.erase(kept, list.end());
    return setServers(list);
}

} // namespace core::facade
