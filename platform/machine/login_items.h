#pragma once

#include <string>
#include <vector>

// The desktop session's login items: the desktop entries (*.desktop files) of the XDG autostart folder, each
// starting the program its Exec line names. Nothing here throws; what cannot be read counts as absent.
namespace platform::machine {

// $XDG_CONFIG_HOME/autostart, or $HOME/.config/autostart when XDG_CONFIG_HOME is unset, empty or not an absolute
// path; empty when neither gives a folder.
std::string autostartFolder();

// The program a desktop entry starts: the first word of the Exec line of its "Desktop Entry" group, with the
// escapes and quotes of desktop entries taken off; empty when the file cannot be read or has no Exec line.
std::string loginItemProgram(std::string const& entryFile);

// The entries of folder that start program (compared byte for byte), in file-name order; empty when the folder
// is missing or cannot be read.
std::vector<std::string> loginItemsOf(std::string const& folder, std::string const& program);

// Writes a new entry that starts program under folder (created when missing) as <stem>.desktop, or
// <stem>-N.desktop with the smallest N from 1 whose file does not exist yet. Whether program already has an entry
// is not asked. The path of the new file; empty when it could not be written, in which case nothing is left behind.
std::string addLoginItem(std::string const& folder, std::string const& stem, std::string const& name,
                         std::string const& program);

// Deletes every entry of folder that starts program; false when one of them could not be deleted. A missing
// folder has nothing to delete.
bool removeLoginItems(std::string const& folder, std::string const& program);

} // namespace platform::machine
