#pragma once

#include <QObject>

namespace platform::sysext {

// Runs the requests' answers on the application object's thread.
class Dispatcher : public QObject
{
    Q_OBJECT

public:
    // Made on first use as a child of the application object; null without one. UI thread.
    static Dispatcher* instance();
    ~Dispatcher() override;

    Q_INVOKABLE void drain();
};

} // namespace platform::sysext
