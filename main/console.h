#pragma once

#include "platform/pipewire/daemon_socket.h"

#include <QString>

// What the program says on its terminal: the debug and info messages only when asked for, and once the engine runs,
// what the user can do with it.
namespace vezmora::console {

// True when the command line asks for the debug messages ("--verbose"). Read before anything writes one.
bool verboseRequested(int argc, char** argv);

// Installs the message handler that drops Qt's debug and info messages unless verbose is true. Warnings and errors go
// into the program's log while it is open, and to the standard error stream only with verbose (or when no log is
// open to take them). Also tells the engine whether it may write diagnostics on the standard error stream.
void installMessageFilter(bool verbose);

struct StartReport
{
    QString logFolder;
    QString cameraName;
    QString nodeName;
    platform::pipewire::DaemonSocket pipeWire;
    // The virtual microphone, when it runs.
    bool microphone = false;
    QString microphoneName;
    QString microphoneNodeName;
};
// The lines written to standard output once the engine runs.
QString startMessage(StartReport const& report);

} // namespace vezmora::console
