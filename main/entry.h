#pragma once

#include <QString>

#include <functional>

// The program's start, kept apart from main() so that a test program can run it: the command line, the
// single-instance lock, the environment checks, the application object and the event loop, and the restart after
// a run that ended with the restart code.
namespace vezmora::entry {

// Called once the running copy heard from a second start and none of its top-level windows is visible: the window
// is to be brought to the front. Installed by the entry itself once the main window exists; a test program may set
// its own before executeApplication.
using ReactivationHook = std::function<void()>;
void setReactivationHook(ReactivationHook hook);

// Called on the UI thread just before the event loop runs (the lock is held, the engine and the interface exist).
// For test programs that drive a run of the entry from the inside; nothing by default.
using StartedHook = std::function<void()>;
void setStartedHook(StartedHook hook);

// One run of the program. The event loop's exit code; 0 when a one-shot option ran, another copy runs or the
// operating system's build is refused; 1 (with one line on the standard error stream) when there is no desktop
// session to show the window on or the run could not start. applicationFilePath is set to the program file's path
// once the application exists.
int executeApplication(int& argc, char** argv, QString& applicationFilePath);

// What main() does: runs executeApplication and, when it ended with the restart code, starts one new copy of the
// program with no arguments (the old copy has released its lock by then). 0 after a normal end or a restart,
// otherwise the failure's code.
int runProgram(int argc, char** argv);

// The "--remove-settings" action: every key of the default settings, the three thumbnail caches and the settings
// database. Callers make sure no copy of the program runs.
void resetSettings();

// True for the one operating-system build the program refuses to run on, whatever its letter case.
bool isRefusedSystemBuild(QString const& build);

// The running system's build string (the kernel version here); empty when it cannot be read.
QString systemBuild();

// True when the environment names a display server or a Qt platform to show windows on.
bool hasDesktopSession();

} // namespace vezmora::entry
