#pragma once

// The content of the stream button's right-click menu, worked out from one look at the streams and the virtual
// camera's readers, apart from the widgets so that every line can be checked without opening a menu.

#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>

namespace ui::video::stream_menu {

// What the menu is built from, taken once when the menu opens.
struct State
{
    int managerState = 3; // 0 opening, 1 broadcasting, 2 closing, 3 none active
    bool rtmpStreamingEnabled = true;
    bool driverStreamingEnabled = true;
    bool anyStreamOpeningOrBroadcasting = false;
};

// One reader of the virtual camera, as the virtual device reported it.
struct Client
{
    std::uint32_t pid = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float fps = 0.f;
};

enum class EntryKind
{
    StopAll,
    PauseRtmp,
    ResumeRtmp,
    PauseDriver,
    ResumeDriver,
    Separator,
    Client,
    NoApps,
    NeedHelp,
};

struct Entry
{
    EntryKind kind = EntryKind::Separator;
    QString icon;          // theme icon name; empty for a client (its process icon) and the disabled line
    QString text;          // already translated
    std::uint32_t pid = 0; // clients only
    bool enabled = true;
};

// "Meeting | RES 1280 x 720 | FPS 30.0"; "Unknown process" when no running process has the client's id.
QString clientText(Client const& client, QList<QPair<std::uint32_t, QString>> const& processes);

// The entries in the order the menu shows them.
QVector<Entry> entries(State const& state, QVector<Client> const& clients,
                       QList<QPair<std::uint32_t, QString>> const& processes);

} // namespace ui::video::stream_menu
