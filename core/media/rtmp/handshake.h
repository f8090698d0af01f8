#pragma once

#include "libcore/settings/rtmp_server_info.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

struct RTMP;

namespace core::network::rtmp {

// The byte strings a configured librtmp handle points into. librtmp keeps the pointers (and reads the play path
// again when the connection closes), so they must live as long as the handle.
struct LinkStrings
{
    QByteArray url;
    QByteArray streamKey;
    QByteArray login;
    QByteArray password;
    QByteArray playPath;
    // The application name and the connection URL, with what a publisher login adds to them.
    QByteArray application;
    QByteArray connectionUrl;
};

// Lets another thread end a connection while it is being made or used. The connecting code registers each socket it
// opens, as a duplicate of its own, so that a socket librtmp has closed (and the system may have handed out again)
// is never the one shut down; abort() shuts the registered socket down, which ends a connect, read or write blocked
// on it at once. Once aborted, no socket is registered any more, and the connection fails at its next step.
//
// Threads: any; the lock is held only to hand the socket over, never across a socket call that waits.
class ConnectionAbort
{
public:
    ConnectionAbort() = default;
    // Lets go of the registered duplicate.
    ~ConnectionAbort();
    ConnectionAbort(ConnectionAbort const&) = delete;
    ConnectionAbort& operator=(ConnectionAbort const&) = delete;

    // Registers the socket (in place of the one before); false when aborted already or when it cannot be
    // duplicated, and the caller then gives up that socket.
    bool attach(int socket);
    // Lets the registered socket go, before it is closed for a new connection.
    void detach();
    void abort();
    bool aborted() const;

private:
    mutable std::mutex m_mutex;
    int m_socket = -1;
    bool m_aborted = false;
};

// Configures a librtmp handle for one server entry and connects it as a publisher: a 5 s time-out per read, the
// stream key as play path, and the publisher login only when the entry says the server asks for one.
//
// Threads: the thread that connects (one of the broadcaster's connecting threads, never the UI thread); the handle
// is not owned. Only `abort` is touched from elsewhere.
class Handshake
{
public:
    enum class ConnectionResult
    {
        Connected = 0,
        Failed = 1,
    };

    // With `abort`, every socket the connection opens is registered with it, so that another thread can end the
    // connection; it must outlive the handle's connection.
    Handshake(core::media::rtmp::ServerInfo const& server, RTMP* handle, ConnectionAbort* abort = nullptr);
    ~Handshake();
    Handshake(Handshake const&) = delete;
    Handshake& operator=(Handshake const&) = delete;

    // Blocks through TCP connect (at most 5 s), RTMP handshake, connect and publish (at most 5 s a read). A server
    // that refuses the connect ends it at once, with the reason in librtmp's log; one that asks for a publisher login
    // (Adobe's or Limelight's challenge) gets it from an entry that has one, over at most three connects, and a
    // challenge that is malformed or over-long ends the connection instead. A URL librtmp cannot parse, one whose
    // scheme is not one of RTMP's, or one with white space or control characters in it (librtmp would read what
    // follows a space as options of its own, able to replace the time-out, the play path or the login), is checked
    // whole before librtmp sees it, logs "Setup Url Err" and fails. An abort from another thread fails it at once.
    ConnectionResult connect();
    // The host name librtmp parsed from the URL; empty before connect() or when the URL was refused.
    QString host() const;
    // The strings the handle points into; the owner of the handle keeps them as long as it.
    std::shared_ptr<LinkStrings const> linkStrings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::rtmp
