#pragma once

#include <functional>
#include <memory>

namespace core::media::desktop::x11 {

// Tells its owner when the arrangement of displays has changed, once per completed change. The callback runs on
// the notifier's own thread.
class ReconfigNotifier
{
public:
    ReconfigNotifier();
    // Stops listening; a callback running at that moment finishes first.
    ~ReconfigNotifier();
    ReconfigNotifier(ReconfigNotifier const&) = delete;
    ReconfigNotifier& operator=(ReconfigNotifier const&) = delete;

    // Replaces the callback; an empty one stops listening. When the display server cannot be listened to, the
    // callback is dropped and nothing is called. Not from inside the callback.
    void setCallback(std::function<void()> const& callback);
    bool isRegistered() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop::x11
