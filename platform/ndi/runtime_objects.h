#pragma once

// The objects behind the runtime's handles: finders, receivers with their frame synchronisers, and senders.
//
// Threads: every finder, receiver and sender has one network thread of its own, which alone touches its sockets
// (poll() over the announcement socket, the TCP connections and a wake-up descriptor). The callers' threads
// (any, see runtime_api.h) meet it only in the object's one mutex.
//
// Lock rules: each object has one mutex (`m`), held only to copy or swap plain state (the latest picture, the
// sound queue, the metadata queue, the borrowed picture, the outgoing sound); never across socket I/O, picture
// encoding, a sleep or a join. A sender's caller waits for the network thread to finish reading a borrowed
// picture on a condition variable of that mutex, which the wait releases. A frame synchroniser's own mutex
// guards only what it lent out; it is taken before its receiver's mutex, never the reverse. Destruction stops
// and joins the thread with no lock held.

#include "platform/ndi/audio_fifo.h"
#include "platform/ndi/directory.h"
#include "platform/ndi/net.h"
#include "platform/ndi/runtime_api.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::ndi {

struct Finder
{
    // Null settings: local sources shown.
    explicit Finder(FindSettings const* settings);
    ~Finder();
    bool ok() const { return m_directory.fd() >= 0; }
    Source const* current(std::uint32_t* count);

private:
    void run();

    bool m_showLocal = true;
    Directory m_directory;
    net::Waker m_waker;
    std::atomic<bool> m_running{true};
    std::mutex m;
    std::vector<Directory::Entry> m_heard;
    // What the last current() handed out.
    std::vector<std::string> m_names;
    std::vector<std::string> m_addresses;
    std::vector<Source> m_sources;
    std::thread m_thread;
};

// A received picture: the message's payload, which the frame's pointers point into.
struct VideoBuffer
{
    std::vector<std::uint8_t> payload;
    VideoFrame frame{};
    std::string metadata;
};

struct Receiver
{
    explicit Receiver(RecvSettings const* settings);
    ~Receiver();
    bool ok() const { return m_directory.fd() >= 0 && !m_sourceName.empty(); }

    int connections() const { return m_connections.load(); }
    bool captureMetadata(MetadataFrame* frame, std::uint32_t timeoutMs);
    std::shared_ptr<VideoBuffer const> latestVideo();
    void pullAudio(int rate, int channels, int samples, float* planar);

private:
    struct Metadata
    {
        std::string text;
        std::int64_t timecode;
    };
    void run();

    std::string m_sourceName;
    std::string m_receiverName;
    Directory m_directory;
    net::Waker m_waker;
    std::atomic<bool> m_running{true};
    // Each receiver holds the sender's pictures and sound: two connections while connected.
    std::atomic<int> m_connections{0};
    std::mutex m;
    std::condition_variable m_metadataArrived;
    std::shared_ptr<VideoBuffer const> m_latest;
    AudioFifo m_audio;
    std::deque<Metadata> m_metadata;
    std::thread m_thread;
};

struct FrameSync
{
    explicit FrameSync(Receiver* receiver) : m_receiver(receiver) {}
    void captureVideo(VideoFrame* frame);
    void freeVideo(VideoFrame* frame);
    void captureAudio(AudioFrame* frame, int sampleRate, int channels, int samples);
    void freeAudio(AudioFrame* frame);

private:
    Receiver* m_receiver;
    std::mutex m;
    std::vector<std::shared_ptr<VideoBuffer const>> m_lentVideo;
    std::vector<std::unique_ptr<float[]>> m_lentAudio;
};

struct Sender
{
    explicit Sender(SendSettings const* settings);
    ~Sender();
    bool ok() const { return m_listener.valid() && m_announcer.valid() && !m_name.empty(); }

    void addConnectionMetadata(MetadataFrame const* metadata);
    int connections(std::uint32_t timeoutMs);
    void sendVideoAsync(VideoFrame const* frame);
    void sendAudio(AudioFrameInterleaved32f const* frame);

private:
    using Buffer = std::shared_ptr<std::vector<std::uint8_t> const>;
    void run();

    std::string m_name;
    bool m_clockVideo = false;
    bool m_clockAudio = false;
    net::Fd m_listener;
    net::Fd m_announcer;
    std::uint16_t m_port = 0;
    net::Waker m_waker;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_receivers{0};
    std::mutex m;
    std::condition_variable m_changed;
    // The picture lent by the last sendVideoAsync until the network thread has read it.
    bool m_borrowed = false;
    VideoFrame m_borrowedFrame{};
    std::string m_borrowedMetadata;
    std::deque<Buffer> m_outbox;
    std::vector<std::string> m_connectionMetadata;
    // Pacing of clocked senders, on the callers' threads.
    std::int64_t m_nextVideoUs = 0;
    std::int64_t m_nextAudioUs = 0;
    std::thread m_thread;
};

// Interleaved 16-bit sound from planar float (runtime_api.h's reference level).
void audioToInterleaved16s(AudioFrame const* source, AudioFrameInterleaved16s* target);

} // namespace platform::ndi
