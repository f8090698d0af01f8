#pragma once

#include "ui/connect_tab/messenger.h"

#include <QMap>
#include <QString>

#include <functional>

namespace ui::connect_tab {

// Where the program of a messenger is installed, looked up in the places its installer writes to: the native
// settings paths and program folders of that system. Only absolute places are looked at, so that a name that is a
// place of another system (a registry path, a "C:\" folder, which read here as names in the working folder) finds
// nothing rather than a file someone put there. Empty when nothing is found. Nothing the page sends takes part.
QString messengerProgram(Messenger messenger);

// Starts the messenger programs that the connect page's links name. Each messenger is looked up once for the
// launcher's life, also when nothing was found. UI thread.
class AppLauncher
{
public:
    using Lookup = std::function<QString(Messenger)>;

    // Looks messengers up with messengerProgram().
    AppLauncher();
    // Looks messengers up with the given function instead.
    explicit AppLauncher(Lookup lookup);

    // Starts the messenger's program detached, with no arguments. False when no program is known, its path is not
    // absolute, or it could not be started.
    bool launch(Messenger messenger);

private:
    Lookup m_lookup;
    QMap<Messenger, QString> m_programs;
};

} // namespace ui::connect_tab
