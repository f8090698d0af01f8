#pragma once

#include "libcore/media/ip_camera/stream.h"
#include "libcore/media/stream_state.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <mutex>

#include <atomic>
#include <chrono>
#include <memory>

namespace core::video {
class ICore;
enum class RenderType : int;
} // namespace core::video

namespace core::media::ip_camera {

class Hub;
class HubClient;

// What a hub shares with its clients: the hub mutex and the fields it guards. Clients hold it by shared pointer,
// so a client whose hub is being destroyed on another thread finds `alive` false instead of freed memory.
struct HubShared
{
    // The hub mutex. Taken before any client's mutex, never after one.
    std::mutex mutex;
    // Guarded by mutex.
    bool alive = true;
    Hub* owner = nullptr;
    QString name;
    QList<HubClient*> clients;
    Error error = Error::Unknown;
    QRectF croppedRect;
    QSize resolution{-1, -1};
    bool hasAudio = false;
    // Written under mutex, read also without it.
    std::atomic<int> state{int(StreamState::Connecting)};
    std::atomic<int> clientCount{0};
};

// Stores a crop with positive width and height in the shared state and, while the hub is alive and has a name,
// in the camera's settings entry (after the hub mutex is released: no disk I/O under it).
void storeCroppedRect(HubShared& shared, QRectF const& rect);

// One camera's shared stream: the network stream (RTSP or MJPEG over HTTP, by the address), the asynchronous video
// and audio decoders, and the fan-out of every decoded frame and block of sound to all clients. With a GPU render
// type the decoded frames are converted on the render task thread into samples of the hub's pool first. RTSP
// streams have a watchdog: a stream that delivers nothing for 31 ticks of 1000 ms fails. A failed hub is not
// reopened; the connector builds a new one for the next client.
//
// Threads and locks:
// - The owner's thread constructs and destroys it, adds and deletes clients, runs the settings slots and the
//   watchdog timer (it needs that thread's event loop).
// - The stream thread calls failed, initialized and frameReceived; the decoder threads formatChanged,
//   videoDecoded and audioDecoded; the render task thread the converted samples.
// - The hub mutex (HubShared::mutex) guards name, clients, error, crop, resolution and the has-audio flag. Calls
//   into the clients are made while holding it; the order is connector mutex, then hub mutex, then client mutex.
//   Nothing is joined or waited for under it, and no disk I/O is done: the destructor detaches the clients under
//   it, then destroys the stream (joining its thread), the decoders and the render queue without it; decoders
//   replaced in initialized are destroyed after it is released.
// - The decoder slots are touched by the stream thread alone (initialized replaces them, frameReceived reads them)
//   and by the destructor once the stream has gone, so they need no lock.
class Hub
{
public:
    // Idle ticks of the watchdog after which an RTSP stream that delivered nothing fails.
    static constexpr int kWatchdogIdleTicks = 30;

    Hub(Description const& description, video::ICore* core);
    ~Hub();
    Hub(Hub const&) = delete;
    Hub& operator=(Hub const&) = delete;

    void addClient(HubClient* client);
    void deleteClient(HubClient* client);
    int clientCount() const;
    QString name() const;
    QString url() const;
    StreamState state() const;
    Error error() const;
    bool hasAudio() const;
    QSize resolution() const;
    QRectF croppedRect() const;
    // Ignored unless width and height are positive; saved in the camera's settings entry while the hub has a name.
    void setCroppedRect(QRectF const& rect);
    std::shared_ptr<HubShared> shared() const;
    // The most samples the frame pool holds.
    unsigned long framePoolSize() const;

    static QRectF defaultCroppedRect();
    // Frames held for the buffer time at the engine's rate, at least 2, doubled for software rendering and
    // quadrupled for the GPU ones (which hold converted copies too); without a buffer time 2 and 4. The buffer
    // time is clamped first.
    static unsigned long framePoolSize(int bufferTimeMs, std::uint32_t fps, video::RenderType renderType);
    // The watchdog's tick for hubs made from now on; 1000 ms unless a test shortens it.
    static void setWatchdogTick(std::chrono::milliseconds tick);
    static std::chrono::milliseconds watchdogTick();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ip_camera
