#pragma once

#include <QString>

#include <cstdint>

namespace ui::connect_tab {

// The messenger applications a link of the connect page can ask the program to start.
enum class Messenger : std::int32_t
{
    Zoosk = 0,
    OoVoo = 1,
    Icq = 2,
    Aim = 3,
    Yahoo = 4,
    Skype = 5,
};

// Whether the link names a messenger: the first of the markers "vzct=aim", "vzct=icq", "vzct=oovoo", "vzct=skype",
// "vzct=yahoo" and "vzct=zoosk", tried in that order and case-sensitively, found anywhere in it. The messenger is
// set only when one is found.
bool parseUrl(QString url, Messenger& messenger);

} // namespace ui::connect_tab
