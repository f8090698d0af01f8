/*
 * Turns one snapshot of streams and camera readers into a flat list of menu entries. The stream
 * controls come first, then a separator, then either one line for each reader or a notice with a
 * help entry. Nothing is kept between calls, so a changed stream shows only in a newly built list.
 */
#include "ui/video/stream_menu.h"

#include <QCoreApplication>

namespace ui::video::stream_menu {

namespace {

// The context is part of the lookup key: texts filed under another context come back untranslated.
QString tr(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

} // namespace

QString clientText(Client const& client, QList<QPair<std::uint32_t, QString>> const& processes)
{
    QString text;
    // Kept apart from the text, so a process listed with an empty name is not taken for an unknown
    // one. The first match wins.
    bool found = false;
    for (auto const& process : processes) {
        if (process.first == client.pid) {
            text = process.second;
            found = true;
            break;
        }
    }
    if (!found)
        text = tr("Unknown process");
    // Both sides must be known: 1280 by 0 adds no resolution at all.
    if (client.width != 0 && client.height != 0)
        text += QStringLiteral(" | RES %1 x %2").arg(client.width).arg(client.height);
    // One decimal, so a rate of 29.97 reads "30.0"; a rate of 0 is left out.
    if (client.fps > 0.f)
        text += QStringLiteral(" | FPS %1").arg(double(client.fps), 0, 'f', 1);
    return text;
}

QVector<Entry> entries(State const& state, QVector<Client> const& clients,
                       QList<QPair<std::uint32_t, QString>> const& processes)
{
    QVector<Entry> list;
    auto const add = [&list](EntryKind kind, QString const& icon, QString const& text, bool enabled = true) {
        Entry entry;
        entry.kind = kind;
        entry.icon = icon;
        entry.text = text;
        entry.enabled = enabled;
        list.append(entry);
    };
    // Opening (0) does not count: "Stop all streams" can then stand without an RTMP line, as it
    // hangs on a flag of its own.
    bool const broadcasting = state.managerState == 1;
    if (state.anyStreamOpeningOrBroadcasting)
        add(EntryKind::StopAll, QStringLiteral("stream_stop"), tr("Stop all streams"));
    if (broadcasting && state.rtmpStreamingEnabled)
        add(EntryKind::PauseRtmp, QStringLiteral("common_pause"), tr("Pause RTMP streams"));
    if (broadcasting && !state.rtmpStreamingEnabled)
        add(EntryKind::ResumeRtmp, QStringLiteral("common_play"), tr("Resume RTMP streams"));
    // Exactly one of the two driver entries is present, whether or not anything is being
    // broadcast.
    if (state.driverStreamingEnabled)
        add(EntryKind::PauseDriver, QStringLiteral("common_pause"), tr("Pause driver streams"));
    else
        add(EntryKind::ResumeDriver, QStringLiteral("common_play"), tr("Resume driver streams"));
    add(EntryKind::Separator, QString(), QString());
    // While broadcasting with no readers the loop adds nothing, and the list ends at the
    // separator.
    if (!clients.isEmpty() || broadcasting) {
        for (Client const& client : clients) {
            Entry entry;
            entry.kind = EntryKind::Client;
            entry.text = clientText(client, processes);
            entry.pid = client.pid;
            list.append(entry);
        }
    } else {
        add(EntryKind::NoApps, QString(), tr("No apps are currently using Vezmora"), false);
        add(EntryKind::NeedHelp, QStringLiteral("common_help"), tr("Need help?"));
    }
    return list;
}

} // namespace ui::video::stream_menu
