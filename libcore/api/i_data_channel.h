#pragma once

#include <QObject>
#include <QString>

namespace core::api {

// A link other than the WebSocket server that carries remote-control texts (the phone link's channel). The
// manager admits a channel when it is connected and answers it through sendData, always on the UI thread;
// receivedData may be emitted from any thread.
class IDataChannel : public QObject
{
    Q_OBJECT

public:
    IDataChannel() = default;
    ~IDataChannel() override = default;

    // Delivers one JSON text to the far end.
    virtual void sendData(QString const& json) = 0;

signals:
    void receivedData(QString const& json);
};

} // namespace core::api
