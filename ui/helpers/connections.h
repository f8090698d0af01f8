#pragma once

// Connections a widget makes to what it currently shows, and drops when that changes.

#include <QObject>

namespace ui::helpers {

// Disconnects every connection of the list (a QList or std::vector of QMetaObject::Connection) and empties it.
template <class Connections> void disconnectAll(Connections& connections)
{
    for (auto const& connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace ui::helpers
