/*
 * Finds, receives and sends sources over the network, with one polling thread in each Finder,
 * Receiver and Sender. On the sending side, callers leave a borrowed picture, encoded sound or
 * metadata under the mutex and wake the thread, which queues messages per client and writes them
 * out. On the receiving side, the thread looks the source up in the announcements, connects, says
 * hello and stores what arrives. FrameSync has no thread: it takes pictures and sound from its
 * Receiver and lends them out until the matching free call. Connections and message readers belong
 * to the threads alone, so the mutex covers just what callers share. Destructors clear the running
 * flag, wake the thread and join it before the members go.
 */
#include "platform/ndi/runtime_objects.h"

#include "platform/ndi/wire.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace platform::ndi {

namespace {

// A peer that sends nothing, not even its once-a-second ping, for this long is gone.
constexpr std::int64_t SilenceMs = 5000;
// Must stay well below SilenceMs: at these values about five pings fit into the time after which a
// quiet peer is dropped, so one late ping does no harm.
constexpr std::int64_t PingMs = 1000;
constexpr std::int64_t AnnounceMs = 1000;
constexpr std::int64_t ReconnectMs = 500;
constexpr std::int64_t ConnectTimeoutMs = 2000;
// The longest a thread sleeps in poll(), which bounds how late timeouts, pings and expiry are
// noticed when no socket has anything to report.
constexpr int PollMs = 200;
constexpr std::size_t MaxQueuedMetadata = 64;
constexpr std::size_t MaxClients = 64;
// A slow receiver gets at most this many pictures queued; newer ones are dropped for it.
constexpr int MaxQueuedPictures = 2;
// Per client, for everything but pictures: 16 * 1048576 = 16777216 bytes. Beyond it new messages
// are dropped for that client.
constexpr std::size_t MaxQueuedOtherBytes = 16u << 20;
constexpr std::size_t MaxOutbox = 256;

// Pacing needs microseconds, because frame periods are not whole milliseconds: 30000/1001 pictures
// a second gives 33366 us.
std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sends what a non-blocking socket takes now; false when the connection broke.
bool sendSome(int fd, std::vector<std::uint8_t> const& data, std::size_t& offset)
{
    // offset survives between calls, so a message cut short by a full socket buffer goes on where
    // it stopped. A full buffer also returns true, so callers compare offset with the size to
    // learn whether all went out. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // SIGPIPE that would end the process.
    while (offset < data.size()) {
        ssize_t const sent = ::send(fd, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        offset += std::size_t(sent);
    }
    return true;
}

bool isLocalAddress(in_addr address, std::vector<in_addr> const& locals)
{
    // Addresses are held in network byte order. After ntohl the first octet is the top byte, and
    // 127 there covers the whole loopback range.
    if ((ntohl(address.s_addr) >> 24) == 127) {
        return true;
    }
    return std::any_of(locals.begin(), locals.end(), [&](in_addr const& a) { return a.s_addr == address.s_addr; });
}

} // namespace

// ---- Finder

Finder::Finder(FindSettings const* settings) : m_showLocal(settings == nullptr || settings->showLocalSources)
{
    // The thread starts last, when the members it uses are built. Without ok() none starts, which
    // is why the destructor tests joinable().
    if (ok()) {
        m_thread = std::thread([this] { run(); });
    }
}

Finder::~Finder()
{
    // The flag is cleared before the wake, so the thread leaves poll() and finds it false instead
    // of sleeping out the interval.
    m_running = false;
    m_waker.wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Finder::run()
{
    while (m_running) {
        pollfd fds[2] = {{m_waker.fd(), POLLIN, 0}, {m_directory.fd(), POLLIN, 0}};
        ::poll(fds, 2, PollMs);
        m_waker.drain();
        std::int64_t const now = net::nowMs();
        m_directory.readAnnouncements(now);
        m_directory.expire(now);
        // Announcements are read and expired before the lock is taken, so current() waits at most
        // for the copy of the list.
        std::lock_guard<std::mutex> lock(m);
        m_heard = m_directory.entries();
    }
}

Source const* Finder::current(std::uint32_t* count)
{
    std::vector<Directory::Entry> heard;
    {
        std::lock_guard<std::mutex> lock(m);
        heard = m_heard;
    }
    // Read once more here: a source that went quiet since the thread's last round is gone now, not 200 ms later.
    std::int64_t const now = net::nowMs();
    // The machine's own addresses are needed only to hide local sources, so the interface query is
    // skipped when those are shown.
    std::vector<in_addr> const locals = m_showLocal ? std::vector<in_addr>() : net::interfaceAddresses();
    m_names.clear();
    m_addresses.clear();
    for (auto const& entry : heard) {
        if (now - entry.lastHeardMs > Directory::ExpiryMs || (!m_showLocal && isLocalAddress(entry.address, locals))) {
            continue;
        }
        m_names.push_back(entry.name);
        m_addresses.push_back(net::addressText(entry.address) + ":" + std::to_string(entry.port));
    }
    // The pointers are taken only once both string lists are complete: growing a vector moves its
    // strings, and a c_str() taken earlier could then dangle. The result stays valid until the
    // next call clears the lists.
    m_sources.clear();
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        m_sources.push_back(Source{m_names[i].c_str(), m_addresses[i].c_str()});
    }
    if (count != nullptr) {
        *count = std::uint32_t(m_sources.size());
    }
    return m_sources.empty() ? nullptr : m_sources.data();
}

// ---- Receiver

Receiver::Receiver(RecvSettings const* settings)
    : m_sourceName(settings != nullptr && settings->sourceName != nullptr ? settings->sourceName : ""),
      m_receiverName(settings != nullptr && settings->receiverName != nullptr ? settings->receiverName : "")
{
    // The colour format, bandwidth and fields are not asked of the sender: it sends what it has, unconverted.
    if (ok()) {
        m_thread = std::thread([this] { run(); });
    }
}

Receiver::~Receiver()
{
    m_running = false;
    m_waker.wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// Hands out a shared reference, not a copy of the pixels. A newer picture replaces m_latest
// without touching the one the caller holds.
std::shared_ptr<VideoBuffer const> Receiver::latestVideo()
{
    std::lock_guard<std::mutex> lock(m);
    return m_latest;
}

void Receiver::pullAudio(int rate, int channels, int samples, float* planar)
{
    std::lock_guard<std::mutex> lock(m);
    m_audio.pull(rate, channels, samples, planar);
}

bool Receiver::captureMetadata(MetadataFrame* frame, std::uint32_t timeoutMs)
{
    if (frame == nullptr) {
        return false;
    }
    Metadata got;
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before waiting, so a timeout of 0 just checks the queue, and a
        // wake-up with nothing queued goes back to waiting.
        if (!m_metadataArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [this] { return !m_metadata.empty(); })) {
            return false;
        }
        got = std::move(m_metadata.front());
        m_metadata.pop_front();
    }
    // The text gets its terminator, but length leaves it out: four characters take five bytes and
    // report 4. The caller owns the buffer and gives it back through recvFreeMetadata.
    auto* text = new char[got.text.size() + 1];
    std::memcpy(text, got.text.c_str(), got.text.size() + 1);
    frame->data = text;
    frame->length = int(got.text.size());
    frame->timecode = got.timecode;
    return true;
}

// Each round goes through the same steps: announcements, connection attempt, hello, reading,
// writing, silence check. A round that can't get past one step continues to the next poll. The
// state is kept in locals because no other thread needs it; the connection count, picture, sound
// and metadata are what leave this function.
void Receiver::run()
{
    net::Fd connection;
    bool connecting = false;
    bool helloQueued = false;
    std::int64_t connectStartMs = 0;
    std::int64_t lastReceivedMs = 0;
    std::int64_t lastSentMs = 0;
    std::int64_t nextAttemptMs = 0;
    wire::MessageReader reader;
    std::vector<std::uint8_t> out;
    std::size_t outOffset = 0;

    // Clears everything tied to the old connection. A half-read message left in the reader, or
    // unsent bytes in out, would put the next connection's stream out of step.
    auto disconnect = [&](std::int64_t now) {
        connection.reset();
        connecting = false;
        helloQueued = false;
        reader = wire::MessageReader();
        out.clear();
        outOffset = 0;
        m_connections = 0;
        nextAttemptMs = now + ReconnectMs;
    };
    // Reuses the buffer once all of it has been sent; otherwise it appends behind the bytes still
    // waiting, so the order holds.
    auto queue = [&](std::vector<std::uint8_t> const& message) {
        if (outOffset == out.size()) {
            out.clear();
            outOffset = 0;
        }
        out.insert(out.end(), message.begin(), message.end());
    };

    while (m_running) {
        pollfd fds[3] = {{m_waker.fd(), POLLIN, 0}, {m_directory.fd(), POLLIN, 0}, {-1, 0, 0}};
        if (connection.valid()) {
            fds[2].fd = connection.get();
            // A non-blocking connect reports its end as writable. After that POLLOUT is asked for
            // only while bytes wait, since an idle socket is nearly always writable and poll()
            // would return at once each time.
            fds[2].events = short(POLLIN | (connecting || outOffset < out.size() ? POLLOUT : 0));
        }
        ::poll(fds, 3, PollMs);
        m_waker.drain();
        std::int64_t now = net::nowMs();
        m_directory.readAnnouncements(now);
        m_directory.expire(now);

        if (!connection.valid() && now >= nextAttemptMs) {
            // Set before the lookup, so an unknown source or a refused connect also waits 500 ms
            // for its next try.
            nextAttemptMs = now + ReconnectMs;
            if (Directory::Entry const* entry = m_directory.find(m_sourceName)) {
                net::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr = entry->address;
                address.sin_port = htons(entry->port);
                if (fd.valid()) {
                    int const result = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
                    if (result == 0 || errno == EINPROGRESS) {
                        connection = std::move(fd);
                        connecting = true;
                        connectStartMs = now;
                    }
                }
            }
            // This round's poll did not include the new socket, so its outcome can be judged only
            // after the next one.
            continue;
        }
        if (!connection.valid()) {
            continue;
        }
        if (connecting) {
            if (fds[2].revents != 0) {
                // Being ready says only that the attempt has ended. SO_ERROR tells how: 0 is
                // connected, anything else is the reason it failed.
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(connection.get(), SOL_SOCKET, SO_ERROR, &error, &size);
                if (error != 0) {
                    disconnect(now);
                    continue;
                }
                connecting = false;
                // Both clocks start at the moment of connection. Left at their old values, the
                // silence check below could drop the connection at once.
                lastReceivedMs = now;
                lastSentMs = now;
            } else {
                if (now - connectStartMs > ConnectTimeoutMs) {
                    disconnect(now);
                }
                continue;
            }
        }
        if (!helloQueued) {
            std::vector<std::uint8_t> hello;
            wire::encodeHello(m_receiverName, hello);
            queue(hello);
            helloQueued = true;
            // One socket carries everything, but the count follows the runtime's convention of two
            // connections, one for pictures and one for sound.
            m_connections = 2;
        }

        bool broken = false;
        wire::Message message;
        std::string why;
        // Reads until the socket has no complete message left, so a burst is handled in one round.
        // A message that can't be decoded ends the connection.
        for (;;) {
            auto const result = reader.read(connection.get(), message, why);
            if (result == wire::MessageReader::Result::NeedMore) {
                break;
            }
            if (result != wire::MessageReader::Result::Message) {
                broken = true;
                break;
            }
            lastReceivedMs = now;
            if (message.type == wire::Type::Video) {
                auto buffer = std::make_shared<VideoBuffer>();
                wire::VideoView view;
                if (!wire::decodeVideo(message.payload, view)) {
                    broken = true;
                    break;
                }
                // The payload is moved, not copied, and the pixel pointer is worked out
                // afterwards, so it points into the buffer's own memory. The metadata pointer
                // likewise refers to the buffer's string. Both last as long as some reference to
                // the buffer does.
                buffer->payload = std::move(message.payload);
                buffer->frame = view.frame;
                buffer->metadata = std::move(view.metadata);
                buffer->frame.data = buffer->payload.data() + view.pixelOffset;
                buffer->frame.metadata = buffer->metadata.empty() ? nullptr : buffer->metadata.c_str();
                std::lock_guard<std::mutex> lock(m);
                // Only the newest picture is kept. One that nobody fetched is simply replaced.
                m_latest = std::move(buffer);
            } else if (message.type == wire::Type::Audio) {
                wire::AudioView view;
                if (!wire::decodeAudio(message.payload, view)) {
                    broken = true;
                    break;
                }
                auto const* samples = reinterpret_cast<float const*>(message.payload.data() + view.sampleOffset);
                std::lock_guard<std::mutex> lock(m);
                m_audio.push(view.sampleRate, view.channels, view.samples, samples);
            } else if (message.type == wire::Type::Metadata) {
                Metadata metadata;
                if (!wire::decodeMetadata(message.payload, metadata.text, metadata.timecode)) {
                    broken = true;
                    break;
                }
                {
                    std::lock_guard<std::mutex> lock(m);
                    // When nobody collects metadata the oldest entry goes, so the queue holds at
                    // most 64 and keeps the latest.
                    if (m_metadata.size() >= MaxQueuedMetadata) {
                        m_metadata.pop_front();
                    }
                    m_metadata.push_back(std::move(metadata));
                }
                m_metadataArrived.notify_all();
            } else if (message.type == wire::Type::Hello) {
                // Only receivers say hello: this is not a sender.
                broken = true;
                break;
            }
        }
        // A ping is needed only when nothing has gone out for a second and nothing is waiting,
        // because other traffic shows the sender that this side is alive too.
        if (!broken && now - lastSentMs >= PingMs && outOffset == out.size()) {
            std::vector<std::uint8_t> ping;
            wire::encodePing(ping);
            queue(ping);
        }
        if (!broken && outOffset < out.size()) {
            std::size_t const before = outOffset;
            broken = !sendSome(connection.get(), out, outOffset);
            if (outOffset != before) {
                lastSentMs = now;
            }
        }
        // Last heard at 10000 ms, the connection is kept at 15000 and dropped at 15001. The next
        // attempt then follows after ReconnectMs.
        if (broken || now - lastReceivedMs > SilenceMs) {
            disconnect(now);
        }
    }
    m_connections = 0;
}

// ---- FrameSync

void FrameSync::captureVideo(VideoFrame* frame)
{
    if (frame == nullptr) {
        return;
    }
    // The lock in latestVideo() is released before this object's own is taken, so the two are not
    // held together.
    std::shared_ptr<VideoBuffer const> latest = m_receiver->latestVideo();
    if (!latest) {
        *frame = VideoFrame{};
        frame->frameFormat = FrameFormatProgressive;
        return;
    }
    *frame = latest->frame;
    std::lock_guard<std::mutex> lock(m);
    // Each capture adds a reference, even for a picture already lent. Three captures of one
    // picture need three calls to freeVideo, and the pixels stay put in between even if the
    // receiver moves on.
    m_lentVideo.push_back(std::move(latest));
}

void FrameSync::freeVideo(VideoFrame* frame)
{
    if (frame == nullptr || frame->data == nullptr) {
        return;
    }
    std::shared_ptr<VideoBuffer const> released;
    {
        std::lock_guard<std::mutex> lock(m);
        // The data pointer identifies the loan, so the caller must give the frame back with that
        // pointer unchanged. Entries for the same picture are equal, so the first match will do.
        auto found = std::find_if(m_lentVideo.begin(), m_lentVideo.end(),
                                  [&](auto const& buffer) { return buffer->frame.data == frame->data; });
        if (found != m_lentVideo.end()) {
            // Released after the lock: the last reference frees a picture's worth of memory.
            released = std::move(*found);
            m_lentVideo.erase(found);
        }
    }
    frame->data = nullptr;
}

void FrameSync::captureAudio(AudioFrame* frame, int sampleRate, int channels, int samples)
{
    if (frame == nullptr) {
        return;
    }
    *frame = AudioFrame{};
    // Checked before the allocation, so a bad request leaves an empty frame and takes no sound out
    // of the receiver.
    if (sampleRate <= 0 || channels <= 0 || samples <= 0 || channels > wire::MaxChannels ||
        samples > wire::MaxAudioSamples) {
        return;
    }
    std::unique_ptr<float[]> data(new float[std::size_t(channels) * std::size_t(samples)]);
    m_receiver->pullAudio(sampleRate, channels, samples, data.get());
    frame->sampleRate = sampleRate;
    frame->channels = channels;
    frame->samples = samples;
    frame->timecode = TimecodeSynthesize;
    frame->data = data.get();
    // The channels lie one after another: with 480 samples the stride is 480 * 4 = 1920 bytes, and
    // the second channel starts there.
    frame->channelStride = samples * int(sizeof(float));
    std::lock_guard<std::mutex> lock(m);
    // Moving the unique_ptr leaves the array where it is, so frame->data stays valid until
    // freeAudio or the sync's end.
    m_lentAudio.push_back(std::move(data));
}

void FrameSync::freeAudio(AudioFrame* frame)
{
    if (frame == nullptr || frame->data == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m);
    auto found = std::find_if(m_lentAudio.begin(), m_lentAudio.end(),
                              [&](auto const& data) { return data.get() == frame->data; });
    if (found != m_lentAudio.end()) {
        m_lentAudio.erase(found);
    }
    frame->data = nullptr;
}

// The target's channel and sample counts decide how much is written; whatever the source lacks
// becomes silence. As an example of the level, a referenceLevel of 14 scales by 10^(-6/20), so a
// float of 1.0 becomes 16422.
void audioToInterleaved16s(AudioFrame const* source, AudioFrameInterleaved16s* target)
{
    if (source == nullptr || target == nullptr || target->data == nullptr || target->channels <= 0 ||
        target->samples <= 0) {
        return;
    }
    // At the 20 dB the engine asks for, float full scale is 16-bit full scale: the sound keeps the sender's level.
    double const scale = 32767.0 * std::pow(10.0, double(target->referenceLevel - 20) / 20.0);
    int const channels = target->channels;
    int const samples = target->samples;
    for (int s = 0; s < samples; ++s) {
        for (int c = 0; c < channels; ++c) {
            double value = 0;
            if (source->data != nullptr && c < source->channels && s < source->samples) {
                // The stride counts bytes, so the row is found through a byte pointer and only
                // then read as floats.
                auto const* row = reinterpret_cast<std::uint8_t const*>(source->data) +
                                  std::size_t(c) * std::size_t(source->channelStride);
                value = double(reinterpret_cast<float const*>(row)[s]) * scale;
            }
            // Converting a double outside the 16-bit range is undefined, so loud sound is clipped
            // first: at 20 dB a float of 1.5 gives 49150.5 and is stored as 32767.
            value = std::clamp(std::round(value), -32768.0, 32767.0);
            target->data[std::size_t(s) * std::size_t(channels) + std::size_t(c)] = std::int16_t(value);
        }
    }
    if (source->data != nullptr) {
        target->sampleRate = source->sampleRate;
        target->timecode = source->timecode;
    }
}

// ---- Sender

Sender::Sender(SendSettings const* settings)
    : m_name(settings != nullptr && settings->name != nullptr ? settings->name : ""),
      m_clockVideo(settings != nullptr && settings->clockVideo),
      m_clockAudio(settings != nullptr && settings->clockAudio),
      m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      m_announcer(net::openAnnouncementSender())
{
    // A name over the wire limit is emptied, not shortened to a different name.
    if (m_name.size() > wire::MaxNameBytes) {
        m_name.clear();
    }
    if (m_listener.valid()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof address;
        // The port is left at 0 in the address, so the system picks a free one. getsockname() then
        // reports which, and the announcement carries it to receivers.
        if (::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener.get(), 16) != 0 ||
            ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            m_listener.reset();
        } else {
            m_port = ntohs(address.sin_port);
        }
    }
    if (ok()) {
        m_thread = std::thread([this] { run(); });
    }
}

Sender::~Sender()
{
    m_running = false;
    m_waker.wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Sender::addConnectionMetadata(MetadataFrame const* metadata)
{
    if (metadata == nullptr || metadata->data == nullptr) {
        return;
    }
    // A positive length is taken as given, so the data needs no terminator then; otherwise it is
    // read up to the terminating zero.
    std::string text =
        metadata->length > 0 ? std::string(metadata->data, std::size_t(metadata->length)) : std::string(metadata->data);
    if (text.size() > wire::MaxMetadataBytes) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        m_connectionMetadata.push_back(std::move(text));
    }
    m_waker.wake();
}

// Waits only until at least one receiver has said hello, and a timeout of 0 doesn't wait. Three
// receivers are reported as 6.
int Sender::connections(std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m);
    if (timeoutMs > 0) {
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_receivers.load() > 0; });
    }
    return m_receivers.load() * 2;
}

// Lends the caller's pixels to the network thread and returns without waiting for them to be read,
// so the caller must leave them alone until the next call gets past its wait. With no receiver
// connected nothing is borrowed and no pacing takes place.
void Sender::sendVideoAsync(VideoFrame const* frame)
{
    {
        std::unique_lock<std::mutex> lock(m);
        // The previous picture is the caller's again only once the network thread has read it.
        m_changed.wait(lock, [this] { return !m_borrowed; });
        if (frame == nullptr || m_receivers.load() == 0 || !m_running) {
            return;
        }
        int const stride =
            frame->lineStride > 0 ? frame->lineStride : wire::minimalLineStride(frame->fourCC, frame->width);
        if (frame->data == nullptr || wire::pictureBytes(frame->fourCC, frame->width, frame->height, stride) == 0) {
            return;
        }
        m_borrowedFrame = *frame;
        // Only the pixels are borrowed. The metadata text is copied and the pointer cleared, since
        // the caller's string may be gone by the time run() encodes the picture.
        m_borrowedMetadata = frame->metadata != nullptr ? frame->metadata : "";
        m_borrowedFrame.metadata = nullptr;
        m_borrowed = true;
    }
    m_waker.wake();
    if (m_clockVideo && frame->frameRateN > 0 && frame->frameRateD > 0) {
        std::int64_t const period = std::int64_t(1000000) * frame->frameRateD / frame->frameRateN;
        std::int64_t const now = nowUs();
        // Due times step by one period, so small delays don't add up. With a period of 40000 us
        // and a last due time of 100000, a call at 110000 sleeps 30000. A call at 200000 is
        // already late: it restarts the schedule there and doesn't sleep.
        m_nextVideoUs = std::max(m_nextVideoUs + period, now);
        if (m_nextVideoUs - now > period) {
            m_nextVideoUs = now + period;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(m_nextVideoUs - now));
    }
}

void Sender::sendAudio(AudioFrameInterleaved32f const* frame)
{
    if (frame == nullptr || m_receivers.load() == 0) {
        return;
    }
    // Sound is encoded on the caller's thread, so its buffer is free again on return, unlike a
    // picture's.
    auto message = std::make_shared<std::vector<std::uint8_t>>();
    if (!wire::encodeAudioInterleaved(*frame, *message)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        // If the network thread falls behind, the oldest sound is dropped and the caller is not
        // held up.
        if (m_outbox.size() >= MaxOutbox) {
            m_outbox.pop_front();
        }
        m_outbox.push_back(std::move(message));
    }
    m_waker.wake();
    if (m_clockAudio && frame->sampleRate > 0) {
        // The length of the block in time: 1600 samples at 48000 give 33333 us. The schedule then
        // works as for pictures.
        std::int64_t const period = std::int64_t(frame->samples) * 1000000 / frame->sampleRate;
        std::int64_t const now = nowUs();
        m_nextAudioUs = std::max(m_nextAudioUs + period, now);
        if (m_nextAudioUs - now > period) {
            m_nextAudioUs = now + period;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(m_nextAudioUs - now));
    }
}

void Sender::run()
{
    // One connected receiver, touched only by this thread. offset counts the bytes already sent of
    // the message at the front of the queue, and metadataSent is how far this client has got in
    // the list of connection metadata.
    struct Client
    {
        net::Fd fd;
        wire::MessageReader reader;
        std::deque<Buffer> queue;
        std::size_t offset = 0;
        int queuedPictures = 0;
        std::size_t queuedOtherBytes = 0;
        bool hello = false;
        bool dead = false;
        std::size_t metadataSent = 0;
        std::int64_t acceptedMs = 0;
        std::int64_t lastReceivedMs = 0;
        std::int64_t lastSentMs = 0;
    };
    std::vector<std::unique_ptr<Client>> clients;
    // Makes the first round announce at once, as a full interval already seems to have passed.
    std::int64_t lastAnnounceMs = -AnnounceMs;
    std::string const announcement = wire::encodeAnnouncement(m_name, m_port);
    auto isPicture = [](Buffer const& buffer) {
        return buffer->size() >= wire::HeaderSize && (*buffer)[4] == std::uint8_t(wire::Type::Video);
    };
    // Drops whole messages when a client is behind, so what it does receive stays properly framed.
    // The buffers are shared: a picture is encoded once and queued by reference for each client,
    // and one slow client doesn't hold back the others.
    auto enqueue = [&](Client& client, Buffer const& buffer) {
        if (isPicture(buffer)) {
            if (client.queuedPictures >= MaxQueuedPictures) {
                return;
            }
            ++client.queuedPictures;
        } else {
            if (client.queuedOtherBytes + buffer->size() > MaxQueuedOtherBytes) {
                return;
            }
            client.queuedOtherBytes += buffer->size();
        }
        client.queue.push_back(buffer);
    };

    while (m_running) {
        // Rebuilt each round because clients come and go. POLLOUT is asked for only where
        // something is queued, or poll() would return at once for each idle client.
        std::vector<pollfd> fds;
        fds.push_back({m_waker.fd(), POLLIN, 0});
        fds.push_back({m_listener.get(), POLLIN, 0});
        for (auto const& client : clients) {
            fds.push_back({client->fd.get(), short(POLLIN | (client->queue.empty() ? 0 : POLLOUT)), 0});
        }
        // Wake for the next announcement on time, so that they go out once a second, not up to a poll later.
        std::int64_t const untilAnnounce = lastAnnounceMs + AnnounceMs - net::nowMs();
        ::poll(fds.data(), nfds_t(fds.size()), int(std::clamp<std::int64_t>(untilAnnounce, 0, PollMs)));
        m_waker.drain();
        std::int64_t const now = net::nowMs();

        if (now - lastAnnounceMs >= AnnounceMs) {
            net::announceEverywhere(m_announcer.get(), announcement);
            lastAnnounceMs = now;
        }
        for (;;) {
            int const fd = ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                break;
            }
            // Surplus connections are accepted and closed; left pending, they would keep the
            // listener readable and the loop spinning.
            if (clients.size() >= MaxClients) {
                ::close(fd);
                continue;
            }
            auto client = std::make_unique<Client>();
            client->fd.reset(fd);
            client->acceptedMs = now;
            client->lastReceivedMs = now;
            client->lastSentMs = now;
            clients.push_back(std::move(client));
        }

        for (auto& client : clients) {
            wire::Message message;
            std::string why;
            for (;;) {
                auto const result = client->reader.read(client->fd.get(), message, why);
                if (result == wire::MessageReader::Result::NeedMore) {
                    break;
                }
                if (result != wire::MessageReader::Result::Message) {
                    // Dead clients are only marked here and removed at the end of the round, so
                    // the loops over the list are not disturbed.
                    client->dead = true;
                    break;
                }
                client->lastReceivedMs = now;
                if (message.type == wire::Type::Hello) {
                    client->hello = true;
                } else if (message.type == wire::Type::Video || message.type == wire::Type::Audio) {
                    // Receivers send no media.
                    client->dead = true;
                    break;
                }
            }
        }

        // What the callers left: the borrowed picture, sound, connection metadata not yet sent to everyone.
        std::deque<Buffer> outbox;
        bool borrowed = false;
        VideoFrame frame{};
        std::string frameMetadata;
        std::vector<std::string> metadata;
        {
            // The lock covers only taking over the shared state. Encoding and sending happen
            // without it, so callers are not blocked during a slow round.
            std::lock_guard<std::mutex> lock(m);
            outbox.swap(m_outbox);
            borrowed = m_borrowed;
            frame = m_borrowedFrame;
            frameMetadata = m_borrowedMetadata;
            metadata = m_connectionMetadata;
        }
        // The caller's pixels are read here without the lock. That works because m_borrowed stays
        // true until encoding is done, and sendVideoAsync waits for it to clear.
        if (borrowed) {
            frame.metadata = frameMetadata.empty() ? nullptr : frameMetadata.c_str();
            auto message = std::make_shared<std::vector<std::uint8_t>>();
            bool const encoded = wire::encodeVideo(frame, *message);
            {
                std::lock_guard<std::mutex> lock(m);
                m_borrowed = false;
            }
            m_changed.notify_all();
            if (encoded) {
                // The picture goes ahead of the sound gathered in the same round.
                outbox.push_front(std::move(message));
            }
        }
        for (auto& client : clients) {
            // Nothing is queued for a connection until it has said hello.
            if (!client->hello || client->dead) {
                continue;
            }
            // Connection metadata first, to a new receiver and after an addition.
            for (; client->metadataSent < metadata.size(); ++client->metadataSent) {
                auto message = std::make_shared<std::vector<std::uint8_t>>();
                wire::encodeMetadata(metadata[client->metadataSent], 0, *message);
                enqueue(*client, message);
            }
            for (auto const& buffer : outbox) {
                enqueue(*client, buffer);
            }
            if (client->queue.empty() && now - client->lastSentMs >= PingMs) {
                auto ping = std::make_shared<std::vector<std::uint8_t>>();
                wire::encodePing(*ping);
                enqueue(*client, ping);
            }
        }

        for (auto& client : clients) {
            while (!client->dead && !client->queue.empty()) {
                Buffer const& front = client->queue.front();
                std::size_t const before = client->offset;
                if (!sendSome(client->fd.get(), *front, client->offset)) {
                    client->dead = true;
                    break;
                }
                if (client->offset != before) {
                    client->lastSentMs = now;
                }
                // The socket is full. The message stays at the front, and the next round goes on
                // from offset.
                if (client->offset < front->size()) {
                    break;
                }
                // The counters are lowered before pop_front(), because front refers to the element
                // that call removes.
                if (isPicture(front)) {
                    --client->queuedPictures;
                } else {
                    client->queuedOtherBytes -= front->size();
                }
                client->queue.pop_front();
                client->offset = 0;
            }
            // A peer that doesn't say hello within 5 seconds of connecting is dropped even if it
            // sends other messages, and so is one that has gone quiet.
            if ((!client->hello && now - client->acceptedMs > SilenceMs) || now - client->lastReceivedMs > SilenceMs) {
                client->dead = true;
            }
        }
        clients.erase(std::remove_if(clients.begin(), clients.end(), [](auto const& c) { return c->dead; }),
                      clients.end());
        int const receivers =
            int(std::count_if(clients.begin(), clients.end(), [](auto const& c) { return c->hello; }));
        if (receivers != m_receivers.load()) {
            {
                // The count is atomic to read, but it is changed under the lock so that a thread
                // in connections() can't miss the notification between testing the count and going
                // to sleep.
                std::lock_guard<std::mutex> lock(m);
                m_receivers = receivers;
            }
            m_changed.notify_all();
        }
    }
    {
        // Releases a caller still waiting for its picture, which no later round would do. With the
        // receiver count at zero, later calls borrow nothing more.
        std::lock_guard<std::mutex> lock(m);
        m_borrowed = false;
        m_receivers = 0;
    }
    m_changed.notify_all();
}

} // namespace platform::ndi
