#pragma once

#include <string>
#include <vector>

// The desktop's record of an installed application (a ".desktop" file), found by the program it starts.
namespace platform::machine {

struct ApplicationEntry
{
    // The ".desktop" file.
    std::string path;
    // Its untranslated Name.
    std::string name;
    // Its Icon: a theme icon name or an absolute file path; may be empty.
    std::string icon;
};

// The "applications" folders of the XDG data folders, most important first: $XDG_DATA_HOME (default
// ~/.local/share), then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::string> applicationFolders();

// The first application entry of folders whose Exec starts the given executable (an absolute path): its first
// word names the same file, or, when that word is a bare name, a file of the same name. Hidden entries and
// entries that are not of type Application do not count. False when none is found.
bool findApplicationEntry(std::string const& executable, std::vector<std::string> const& folders,
                          ApplicationEntry* entry);

} // namespace platform::machine
