#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Json {
class Value;
}
namespace core {
class Core;
}
namespace core::video {
class ICore;
}

namespace core::api::json {

// Watches the engine and sends remote-control clients what changed: a full presets snapshot after a change of a
// preset, a layer, a layer's geometry, a playlist or the playing item, and the sign-in state when the web client
// signs in or out. The changes made before the event loop next runs share one snapshot, built then with the state
// of that moment; a snapshot still owed when the sign-in state changes is sent before it. UI thread; made and
// owned by the API manager.
class Notificator : public QObject
{
    Q_OBJECT

public:
    explicit Notificator(core::Core* core);
    ~Notificator() override;

    // Tells whether any client would receive a notification now. A snapshot owed while it says no is not built
    // at all (one lists every preset with its layers and sources, which a large project makes costly): there is
    // nobody to send it to, and whoever comes later hears of the next change a snapshot built then, from the
    // state of that moment. Without one (the default) every snapshot owed is built and sent.
    void setAudience(std::function<bool()> anyoneListens);

signals:
    // The notification as styled JSON text, without "command" (the transports add it).
    void jsonNotification(QString const& json);

private:
    class Impl;
    Impl* d;
};

// The presets notification: {"type": "presets_state_changed", "data": {"presets": [...]}}, every preset of the
// slots in slot order with its layers and their sources; "data" is left out when there is no preset. The global
// box is never listed.
Json::Value makePresetsNotification(core::video::ICore* videoCore);

} // namespace core::api::json
