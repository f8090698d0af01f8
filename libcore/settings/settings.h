#pragma once

#include <memory>

namespace core::settings {

class General;
class Network;

// The program's typed options, one group per area, reached process-wide through globalSettings().
class Settings
{
public:
    Settings();
    ~Settings();
    Settings(Settings const&) = delete;
    Settings& operator=(Settings const&) = delete;

    General* general();
    Network* network();

private:
    struct Groups;
    std::unique_ptr<Groups> d;
};

// Creates the root with its groups unless one exists.
void initializeGlobalSettings();
// The root; created on first use, never null.
Settings* globalSettings();
// Destroys the root, if any; a later globalSettings() builds a new one.
void deinitializeGlobalSettings();

} // namespace core::settings
