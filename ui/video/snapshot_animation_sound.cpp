/*
 * Decodes the shutter sound and plays it from a worker thread that lives as long as the player. A
 * play leaves its samples and device name in a single pending slot under the mutex and wakes the
 * worker, which copies them out and feeds a playback stream until the sound is over. A newer
 * request or the player's end breaks off that feeding. The same condition variable serves
 * requests, shutdown and the stream's callbacks.
 */
#include "ui/video/snapshot_animation_sound.h"

#include "libcore/log/log_wrapper.h"
#include "platform/audio/playback.h"

#include <QtEndian>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ui::video {

namespace {

constexpr vz::log::Channel kLogModule = vz::log::Channel::Ui;

// Time the server needs to play out what it was handed after the last write.
constexpr auto kDrainSlack = std::chrono::milliseconds(300);

// Reads byte by byte in effect, so the pointer needs no alignment and the host's byte order does
// not matter.
quint32 le32(char const* p)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<uchar const*>(p));
}
quint16 le16(char const* p)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<uchar const*>(p));
}

} // namespace

struct ShutterSoundPlayer::Impl
{
    Impl() : worker([this] { run(); }) {}
    ~Impl()
    {
        {
            // Set under the mutex, so the worker cannot miss it between testing its condition and
            // going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        changed.notify_all();
        worker.join();
    }

    void request(QByteArray const& samples, std::string const& device)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // There is one slot and no queue: of several requests made while the worker is busy,
            // the last one is played.
            pending = samples;
            pendingDevice = device;
            hasPending = true;
        }
        changed.notify_all();
    }

    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            woken = true;
        }
        changed.notify_all();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return quit || hasPending; });
            // Quit is tested before the request, so a sound still pending at the end is dropped.
            if (quit)
                return;
            QByteArray samples = pending;
            std::string const device = pendingDevice;
            hasPending = false;
            pending.clear();
            // Playing happens without the lock; otherwise request() would block the caller for the
            // length of the sound, and wake() could not get the mutex.
            lock.unlock();
            playOnce(samples, device);
            lock.lock();
        }
    }

    // Feeds one sound to the server and waits until it has sounded, or a new play or the end comes.
    void playOnce(QByteArray const& samples, std::string const& device)
    {
        // The stream's callbacks refer to these locals, so they are declared before the stream and
        // outlive it.
        int offset = 0;
        auto pull = [&samples, &offset](char* data, std::size_t space) -> std::size_t {
            std::size_t const left = static_cast<std::size_t>(samples.size() - offset);
            std::size_t size = std::min(left, space);
            // Hands over whole frames only: with four-byte frames, room for 10 bytes takes 8.
            size -= size % platform::audio::PlaybackStream::kFrameBytes;
            if (size == 0)
                return 0;
            std::memcpy(data, samples.constData() + offset, size);
            offset += static_cast<int>(size);
            return size;
        };
        std::atomic<bool> failed{false};
        platform::audio::PlaybackStream stream(
            pull, [this] { wake(); },
            [this, &failed](int) {
                // Set before waking, because the wait below tests the woken flag and the loop then
                // reads the failure.
                failed = true;
                wake();
            });
        int const code = stream.start(device);
        if (code != 0) {
            VZ_LOG(P7::Warning, kLogModule) << "The shutter sound cannot be played, error " << code;
            return;
        }
        double const seconds = static_cast<double>(samples.size()) / (platform::audio::PlaybackStream::kSampleRate *
                                                                      platform::audio::PlaybackStream::kFrameBytes);
        // The deadline counts from the successful start. 88200 bytes at 44100 four-byte frames a
        // second last 500 ms, so it lies 800 ms ahead. It has no effect until all samples were
        // handed over.
        auto const end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000)) + kDrainSlack;
        bool written = false;
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit && !hasPending && !failed) {
            if (written && std::chrono::steady_clock::now() >= end)
                break;
            // The 20 ms limit lets the loop notice the deadline when no callback comes.
            changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return woken || quit || hasPending; });
            // Cleared before pumping, so a wake that arrives meanwhile stays set and ends the next
            // wait at once.
            woken = false;
            lock.unlock();
            stream.pump();
            if (!written && offset >= samples.size()) {
                // Makes a play count once, at the hand-over of its last samples, not when it has
                // sounded.
                written = true;
                finished.fetch_add(1);
            }
            lock.lock();
        }
        lock.unlock();
        stream.stop();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool quit = false;
    bool woken = false;
    bool hasPending = false;
    QByteArray pending;
    std::string pendingDevice;
    std::atomic<int> finished{0};
    // Declared last: the thread starts running in the constructor and uses the members above,
    // which must exist by then.
    std::thread worker;
};

ShutterSoundPlayer::ShutterSoundPlayer() : d(new Impl) {}

ShutterSoundPlayer::~ShutterSoundPlayer()
{
    delete d;
}

bool ShutterSoundPlayer::decodeWave(QByteArray const& file, QByteArray* samples)
{
    if (file.size() < 12 || std::memcmp(file.constData(), "RIFF", 4) != 0 ||
        std::memcmp(file.constData() + 8, "WAVE", 4) != 0)
        return false;
    bool formatOk = false;
    qint64 position = 12;
    while (position + 8 <= file.size()) {
        char const* chunk = file.constData() + position;
        quint32 const size = le32(chunk + 4);
        qint64 const body = position + 8;
        // A chunk that claims more than the file still holds means a truncated file. The
        // comparison is made in 64 bits, so a huge size cannot wrap.
        if (static_cast<qint64>(size) > file.size() - body)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return false;
            char const* format = file.constData() + body;
            formatOk = le16(format) == 1 && le16(format + 2) == platform::audio::PlaybackStream::kChannels &&
                       le32(format + 4) == platform::audio::PlaybackStream::kSampleRate && le16(format + 14) == 16;
            if (!formatOk)
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format chunk has to come before the data, and the data must be a whole, non-zero
            // number of frames.
            if (!formatOk || size == 0 || size % platform::audio::PlaybackStream::kFrameBytes != 0)
                return false;
            // A null target makes this a mere check of the file.
            if (samples)
                *samples = file.mid(static_cast<int>(body), static_cast<int>(size));
            return true;
        }
        // Chunks are padded to even length: a body of 5 bytes is followed by one filler byte, so
        // the next chunk starts 6 bytes after it.
        position = body + size + (size & 1);
    }
    return false;
}

void ShutterSoundPlayer::play(QByteArray const& samples, QString const& device)
{
    // An empty sound is ignored here, so it does not cut off one that is still playing.
    if (samples.isEmpty())
        return;
    d->request(samples, device.toStdString());
}

int ShutterSoundPlayer::finishedPlays() const
{
    return d->finished.load();
}

} // namespace ui::video
