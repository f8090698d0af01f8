#pragma once

namespace core::misc {

// What the event loop ends with; the program's entry point starts the program again after a restart.
enum class ShutdownCode : int
{
    Normal = 0,
    Restart = -1,
};

// Ends the application's event loop with the code as its result; nothing happens without an application.
void shutdownVezmora(ShutdownCode code);

} // namespace core::misc
