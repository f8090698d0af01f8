#pragma once

#include "libcore/settings/rtmp_server_info.h"

#include <QByteArray>
#include <QString>

#include <memory>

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

// Configures a librtmp handle for one server entry and connects it as a publisher: a 5 s time-out per read, the
// stream key as play path, and the publisher login only when the entry says the server asks for one.
//
// Threads: the thread that connects (the UI thread); the handle is not owned.
class Handshake
{
public:
    enum class ConnectionResult
    {
        Connected = 0,
        Failed = 1,
    };

    Handshake(core::media::rtmp::ServerInfo const& server, RTMP* handle);
    ~Handshake();
    Handshake(Handshake const&) = delete;
    Handshake& operator=(Handshake const&) = delete;

    // Blocks through TCP connect (at most 5 s), RTMP handshake, connect and publish (at most 5 s a read). A server
    // that refuses the connect ends it at once, with the reason in librtmp's log; one that asks for a publisher login
    // (Adobe's or Limelight's challenge) gets it from an entry that has one, over at most three connects, and a
    // challenge that is malformed or over-long ends the connection instead. A URL librtmp
    // cannot parse, one whose scheme is not one of RTMP's, or one with white space or control characters in it (librtmp
    // would read what follows a space as options of its own, able to replace the time-out, the play path or the login),
    // is checked whole before librtmp sees it, logs "Setup Url Err" and fails.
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
