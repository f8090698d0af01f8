#include "libcore/media/desktop/x11/reconfig_notifier.h"

#include "platform/screen/display_listener.h"

namespace core::media::desktop::x11 {

struct ReconfigNotifier::Impl
{
    std::function<void()> callback;
    std::unique_ptr<platform::screen::DisplayListener> listener;
};

ReconfigNotifier::ReconfigNotifier() : d(std::make_unique<Impl>()) {}

ReconfigNotifier::~ReconfigNotifier()
{
    d->listener.reset();
}

void ReconfigNotifier::setCallback(std::function<void()> const& callback)
{
    // The old listener's thread ends before the new function is stored, so the two never run side by side.
    d->listener.reset();
    d->callback = callback;
    if (!d->callback)
        return;
    d->listener = std::make_unique<platform::screen::DisplayListener>(d->callback);
    if (!d->listener->isListening()) {
        d->listener.reset();
        d->callback = nullptr;
    }
}

bool ReconfigNotifier::isRegistered() const
{
    return d->listener != nullptr;
}

} // namespace core::media::desktop::x11
