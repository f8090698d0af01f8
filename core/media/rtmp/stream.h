#pragma once

#include "libcore/settings/rtmp_server_info.h"

#include <QObject>
#include <QSharedPointer>

#include <cstdint>
#include <memory>

namespace core::media::rtmp {
class PacketPool;
}

namespace core::network::rtmp {

class Packet;

// One RTMP publishing connection to one server: librtmp does the protocol (handshake, connect, publish, chunking);
// the handshake reads the server's answer to the connect and does the publisher login itself; this class configures
// it, sends the "@setDataFrame"/"onMetaData" message and hands packets over.
//
// Threads: connectToHost() runs on a connecting thread of the broadcaster's (never the UI thread: it waits on the
// server, at most 5 s per read); after `ready` only the broadcaster thread uses the stream. abort() may come from any
// thread at any time. It holds no lock across socket I/O; the pool serialises itself. Writing to a server that went
// away raises SIGPIPE, which the program ignores (main).
//
// librtmp's log must stay at information level or below: at debug level it writes the publisher password and the
// play path (the stream key) into its lines.
class Stream : public QObject
{
    Q_OBJECT
public:
    struct StreamOptions
    {
        std::uint32_t videoBitrate = 0; // kbit/s
        std::uint32_t frameRate = 0;
        std::uint32_t audioBitrate = 0; // kbit/s
        std::int32_t width = 0;
        std::int32_t height = 0;
        // core::media::encoder::AACBitrateType; 3 is the quality-driven mode, which has no bit rate to announce.
        std::int32_t audioBitrateType = 0;

        bool operator==(StreamOptions const& other) const;
        bool operator!=(StreamOptions const& other) const { return !(*this == other); }
    };

    Stream(core::media::rtmp::ServerInfo const& server, StreamOptions const& options,
           QSharedPointer<core::media::rtmp::PacketPool> const& pool);
    // Closes the connection when it is still up.
    ~Stream() override;

    // Connects, sends the metadata and emits `ready`, or emits `error`; either before it returns. Blocks while the
    // server is reached and answers (see Handshake::connect), unless abort() ends it.
    void connectToHost();
    // Sends one packet; emits `error` (every time) when the connection is down or the send fails. Throws
    // std::runtime_error when librtmp cannot allocate the packet.
    void write(QSharedPointer<Packet> const& packet);
    // New options go to the server as new metadata, stamped with the last packet's time; the same options do nothing.
    void setStreamOptions(StreamOptions const& options);

    // Ends the connection at once from any thread: a connection being made fails, and a write blocked on a server
    // that reads nothing returns (and fails). For a broadcast given up while it connects and for the end of the
    // program; a stream that is closed normally sends what is queued first.
    void abort();

    core::media::rtmp::ServerInfo getHost() const;
    bool operator==(core::media::rtmp::ServerInfo const& server) const;

    // The RTMP message stream the server gave; 0 before the connection.
    int messageStreamId() const;

signals:
    void error(core::media::rtmp::ServerInfo const& server);
    void ready(core::media::rtmp::ServerInfo const& server);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::rtmp
