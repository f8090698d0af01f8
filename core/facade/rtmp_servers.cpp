/*
 * Translates between the settings' RTMP server entries and plain RtmpServer values. The settings
 * object is looked up anew on each call through rtmpOf(), and a missing one reads as an empty,
 * unlocked list that refuses writes. Reading copies the fields out; writing carries the stored
 * objects over to the matching new entries, hands the list to the settings as a whole and reads it
 * back to learn the outcome. Change and lock signals are passed straight on from the settings.
 */
#include "core/facade/rtmp_servers.h"

#include "core/core/core.h"
#include "libcore/misc/identity.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"

#include <algorithm>

namespace core::facade {

namespace {

core::settings::Rtmp* rtmpOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->rtmp() : nullptr;
}

// Compares exactly, so a uid that differs only in letter case counts as different here, unlike in
// sameUid(). The identity given by ID() is left out, since only the stored values matter to
// setServers().
bool sameFields(core::media::rtmp::ServerInfo const& a, core::media::rtmp::ServerInfo const& b)
{
    return a.uid == b.uid && a.name == b.name && a.url == b.url && a.streamKey == b.streamKey &&
           a.isAccessRequired == b.isAccessRequired && a.login == b.login && a.password == b.password;
}

} // namespace

bool RtmpServer::sameUid(RtmpServer const& other) const
{
    return uid.compare(other.uid, Qt::CaseInsensitive) == 0;
}

RtmpServers::RtmpServers(core::Core& root, QObject* parent) : QObject(parent), m_root(root)
{
    if (core::settings::Rtmp* const rtmp = rtmpOf(m_root)) {
        connect(rtmp, &core::settings::Rtmp::listServerInfoChanged, this, &RtmpServers::serversChanged);
        connect(rtmp, &core::settings::Rtmp::locked, this, &RtmpServers::locked);
        connect(rtmp, &core::settings::Rtmp::unlocked, this, &RtmpServers::unlocked);
    }
}

RtmpServers::~RtmpServers() = default;

QString RtmpServers::newUid()
{
    return core::misc::generateGUID();
}

QList<RtmpServer> RtmpServers::servers() const
{
    QList<RtmpServer> list;
    core::settings::Rtmp const* const rtmp = rtmpOf(m_root);
    if (!rtmp)
        return list;
    for (core::media::rtmp::ServerInfo const& info : rtmp->servers())
        list.append(RtmpServer{info.uid, info.name, info.url, info.streamKey, info.isAccessRequired, info.login,
                               info.password});
    return list;
}

bool RtmpServers::setServers(QList<RtmpServer> const& servers)
{
    core::settings::Rtmp* const rtmp = rtmpOf(m_root);
    if (!rtmp || rtmp->isLock())
        return false;
    QList<core::media::rtmp::ServerInfo> const stored = rtmp->servers();
    QList<core::media::rtmp::ServerInfo> list;
    list.reserve(servers.size());
    for (RtmpServer const& server : servers) {
        core::media::rtmp::ServerInfo info(server.uid, server.name, server.url, server.streamKey, server.accessRequired,
                                           server.login, server.password);
        // The first stored entry of the uid lends its object, once, so that two entries never share one.
        for (core::media::rtmp::ServerInfo const& old : stored) {
            if (old != info)
                continue;
            // With one stored entry "A" and two new entries "A", the first takes the stored
            // object; the second finds that ID() already in the list and keeps its own new object.
            bool const taken =
                std::any_of(list.cbegin(), list.cend(), [&](auto const& e) { return e.ID() == old.ID(); });
            if (!taken) {
                // Starting from a copy of the stored entry keeps its identity; every field is then
                // overwritten, the uid included, so the caller's spelling of it is what gets
                // stored.
                core::media::rtmp::ServerInfo kept = old;
                kept.name = info.name;
                kept.url = info.url;
                kept.streamKey = info.streamKey;
                kept.isAccessRequired = info.isAccessRequired;
                kept.login = info.login;
                kept.password = info.password;
                kept.uid = info.uid;
                info = kept;
            }
            break;
        }
        list.append(info);
    }
    rtmp->setServers(list);
    // The settings keep the old list when the new one cannot be stored.
    QList<core::media::rtmp::ServerInfo> const after = rtmp->servers();
    // The sizes are compared first because this form of std::equal would read past the end of list
    // if after were longer.
    return after.size() == list.size() && std::equal(after.cbegin(), after.cend(), list.cbegin(), sameFields);
}

bool RtmpServers::isLocked() const
{
    core::settings::Rtmp const* const rtmp = rtmpOf(m_root);
    return rtmp && rtmp->isLock();
}

} // namespace core::facade

#include "moc_rtmp_servers.cpp"
