#pragma once

#include <functional>
#include <memory>

// Tells its owner when the arrangement of displays has changed: a display came, went, moved, was resized or
// became the primary one. It keeps a connection of its own to the server and a thread that waits on it.
namespace platform::screen {

class DisplayListener
{
public:
    // Called on the listener's thread, once per change of the display list, after the change is in place.
    using Callback = std::function<void()>;

    // Starts listening at once; inert (never calls) when no display server can be reached.
    explicit DisplayListener(Callback callback);
    // Returns once the thread has ended; a callback running at that moment finishes first. Must not be called
    // from inside the callback.
    ~DisplayListener();
    DisplayListener(DisplayListener const&) = delete;
    DisplayListener& operator=(DisplayListener const&) = delete;

    bool isListening() const;

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace platform::screen
