#pragma once

#include "libcore/settings/rtmp_server_info.h"

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>

namespace core::media::rtmp {

enum class IBroadcastStreamState : std::int32_t
{
    Opening = 0, // connecting ("Connecting..." in the UI)
    Opened = 1,  // live
    Closing = 2, // disconnecting ("Disconnecting...")
    Closed = 3,
};

// The UI-visible state of one broadcast destination: the UI opens and closes it, the broadcast manager moves it
// as the broadcaster reports.
class IBroadcastStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual IBroadcastStreamState state() const = 0;
    virtual ServerInfo info() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    // Milliseconds live; 0 unless Opened.
    virtual std::int64_t duration() const = 0;

signals:
    void stateChanged(core::media::rtmp::IBroadcastStreamState state);
};

// Threads: the UI thread only.
class BroadcastStream : public IBroadcastStream
{
    Q_OBJECT
public:
    explicit BroadcastStream(ServerInfo const& info);
    ~BroadcastStream() override;

    IBroadcastStreamState state() const override;
    ServerInfo info() const override;
    // Closed -> Opening, then `opening`; nothing in any other state.
    void open() override;
    // Opening or Opened -> Closing, then `closing`; nothing in Closing or Closed.
    void close() override;
    std::int64_t duration() const override;

    // For the broadcast manager: a new state is stored and announced; Opened starts the duration clock.
    void setState(IBroadcastStreamState state);

signals:
    void opening(core::media::rtmp::ServerInfo const& info);
    void closing(core::media::rtmp::ServerInfo const& info);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::rtmp

Q_DECLARE_METATYPE(core::media::rtmp::IBroadcastStreamState)
