#pragma once

#include <memory>

namespace core::settings {

class Audio;
class Desktop;
class General;
class MobileConnect;
class IPCamera;
class Network;
class Recordings;
class Rtmp;
class Snapshots;
class Video;

// The program's typed options, one group per area, reached process-wide through globalSettings(). The groups
// are built in the order of their accessors below (each loads its values as it is built) and destroyed in the
// reverse order; the pointers the accessors hand out stay valid until the root is destroyed.
class Settings
{
public:
    Settings();
    ~Settings();
    Settings(Settings const&) = delete;
    Settings& operator=(Settings const&) = delete;

    Audio* audio();
    Desktop* desktop();
    General* general();
    MobileConnect* mobileConnect();
    IPCamera* ipcamera();
    Network* network();
    Recordings* recordings();
    Rtmp* rtmp();
    Snapshots* snapshots();
    Video* video();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Creates the root with all its groups unless one exists. A group that throws while it is built leaves no root;
// the next call tries again.
void initializeGlobalSettings();
// The root; created on first use, never null.
Settings* globalSettings();
// Destroys the root, if any; a later globalSettings() builds a new one, which loads every value again.
void deinitializeGlobalSettings();

} // namespace core::settings
