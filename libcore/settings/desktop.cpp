/*
 * Keeps one boolean option in an atomic, filled from the settings store, so that a read from
 * another thread needs neither a lock nor the store.
 */
#include "libcore/settings/desktop.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/detail/value_change.h"

#include <atomic>

namespace core::settings {

namespace {

QString const kDesktopNode = QStringLiteral("desktop");
QString const kCursor = QStringLiteral("cursor");

} // namespace

struct Desktop::Impl : private core::AppSettingsObject
{
    // Runs in the body, after the members are initialised, so a value loaded from here is not
    // overwritten by cursorCapture's default.
    explicit Impl(Desktop* q) : q(q) { initFromRoot(kDesktopNode); }

    void loadFromSettings() override { cursorCapture.store(getValue(kCursor, true).toBool()); }

    bool saveToSettings(bool) override
    {
        // The one value is written by its setter when it changes.
        return false;
    }

    void enableCursorCapture(bool enabled)
    {
        // The signal depends on the helper's result, so a call it answers with false notifies no
        // one.
        if (detail::changeStoredValue(*this, kCursor, cursorCapture, enabled))
            emit q->cursorCaptureEnabledChanged(enabled);
    }

    // Not owned: the Desktop holds this Impl through d and so outlives it.
    Desktop* const q;
    std::atomic<bool> cursorCapture{true};
};

Desktop::Desktop() : d(std::make_unique<Impl>(this)) {}

Desktop::~Desktop() = default;

bool Desktop::isCursorCaptureEnabled() const
{
    return d->cursorCapture.load();
}

void Desktop::enableCursorCapture(bool enabled)
{
    d->enableCursorCapture(enabled);
}

} // namespace core::settings

#include "moc_desktop.cpp"
