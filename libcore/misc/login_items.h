#pragma once

// Launch at login: the program's entries in the desktop session's list of login items. The list itself is the
// truth; nothing is remembered here. Called on the UI thread, with the application object made.

// True when at least one entry of the list starts this program.
bool isAppLaunchAtStartup();
// Appends an entry for this program, whether or not one is there already; false when it could not be written.
bool addAppAsLoginItem();
// Removes every entry that starts this program; false when one of them could not be removed.
bool deleteAppFromLoginItem();

namespace core::misc {

bool isVezmoraLaunchAtStartup();
bool addVezmoraToStartup();
bool removeVezmoraFromStartup();

} // namespace core::misc
