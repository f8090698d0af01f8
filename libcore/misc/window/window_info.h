#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The application windows on screen, as the window sources offer them to the user, and the installed applications.
// Every call asks the display server afresh.
namespace core::misc::window {

struct WindowInfo
{
    // The display server's window number; 32 bits wide there, kept with zero upper bits so that a stored number
    // compares equal to the same window's number in a later list.
    std::uint64_t number = 0;
    // 0 when the window does not name its process.
    std::uint64_t ownerProcess = 0;
    // Left empty.
    QIcon icon;
    QString ownerName;
    // "owner - title", or the owner's name alone for a window with an empty title.
    QString caption;
};

// The on-screen windows that carry both a title and an owner name, front to back; empty when there is no display
// server. Never throws; may be called from any thread.
std::vector<WindowInfo> enumerate();

// The caption of the listed window of that number (taken as a 32-bit window number), or a null string when no such
// window is on screen. Builds the whole list: callers that need several captions take them from one enumerate().
QString caption(unsigned long long number);

// The desktop entries (".desktop" files) of the applications the user can start from a menu, by full path and
// sorted: those under "applications" in XDG_DATA_HOME and in the XDG_DATA_DIRS, where an entry of the user's, or of
// an earlier folder, hides one of the same name later on. Entries that are not of type Application, are kept out of
// menus (NoDisplay) or are marked deleted (Hidden) are left out. Never throws.
QStringList enumerateInstalledApplications();

} // namespace core::misc::window
