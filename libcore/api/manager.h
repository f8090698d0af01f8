#pragma once

#include <QString>

#include <memory>

class QHostAddress;

namespace core {
class Core;
}

namespace core::api {

class IDataChannel;

// The root of the remote-control API: the command queue, the request parser and answer writer, the notifications
// and, when the settings say so, the WebSocket server on loopback. Besides the server it takes data channels
// (the phone link's), each admitted under a session token of its own, and routes every answer to the transport
// that owns its token and every notification to every admitted client.
//
// UI thread only, like everything of the API; a channel may emit receivedData from any thread (the call is
// queued to the manager's). Channels are not owned: a channel is disconnected before it is connected again and
// before it is destroyed.
class Manager
{
public:
    // Reads the API settings (bound to the store here, so that a profile can turn the server on) and starts the
    // server when they say so.
    explicit Manager(core::Core* core);
    ~Manager();
    Manager(Manager const&) = delete;
    Manager& operator=(Manager const&) = delete;

    // Replaces any running server by a new one; false, with no server left, when the new one cannot listen
    // (a refused address, a port taken).
    bool startServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey);
    void stopServer();
    // Whether a server is listening.
    bool isServerStarted() const;

    void connectChannel(IDataChannel* channel);
    void disconnectChannel(IDataChannel* channel);

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::api
