/*
 * Plays one RTSP address on a thread of its own and hands the codecs, frames and errors to the
 * callback from that thread. The constructor starts run, which calls runClient with a new
 * RtspClient each time; a true result asks for one more client over the other transport. A run
 * opens the session, chooses the tracks, announces them, starts playing and then reads until the
 * end. The destructor raises the stop flag, which the client polls, and joins the thread.
 */
#include "libcore/media/ip_camera/rtsp_stream.h"

#include "libcore/log/log_wrapper.h"
#include "platform/av/rtsp_client.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace core::media::ip_camera {

namespace {

using platform::av::RtspClient;

constexpr vz::log::Channel logModule = vz::log::Channel::IpCamera;
// Over UDP, a stream that has delivered nothing this long after `initialized` is opened again over TCP.
constexpr auto udpSilenceLimit = std::chrono::seconds(10);

// Shared by all streams and read when a client is created, so a change does not reach a client
// that is already running.
std::atomic<bool> g_protocolTrace{false};

Codec codecOf(RtspClient::Codec codec)
{
    switch (codec) {
    case RtspClient::Codec::H264:
        return Codec::H264;
    case RtspClient::Codec::Jpeg:
        return Codec::JPEG;
    case RtspClient::Codec::Pcmu:
        return Codec::PCMU;
    case RtspClient::Codec::Aac:
        return Codec::AAC;
    default:
        // G.711 A-law has a value of its own but is never set up.
        return Codec::Unknown;
    }
}

P7::TraceLevel traceLevelOf(RtspClient::LogLevel level)
{
    switch (level) {
    case RtspClient::LogLevel::Error:
        return P7::Error;
    case RtspClient::LogLevel::Warning:
        return P7::Warning;
    case RtspClient::LogLevel::Info:
        return P7::Info;
    case RtspClient::LogLevel::Debug:
        return P7::Debug;
    default:
        return P7::Trace;
    }
}

void writeLog(P7::TraceLevel level, std::string const& text)
{
    VZ_LOG(level, logModule) << QString::fromStdString(text);
}

// The address with the credentials as its user info (replacing any it had), percent-encoded.
std::string addressWithCredentials(std::string const& url, std::string const& login, std::string const& password)
{
    // Both parts are needed. With either one empty the address is returned as it is, including any
    // user info it already has.
    if (login.empty() || password.empty()) {
        return url;
    }
    std::size_t const scheme = url.find("://");
    if (scheme == std::string::npos) {
        return url;
    }
    std::size_t const start = scheme + 3;
    std::size_t const end = std::min(url.find('/', start), url.size());
    // The search runs backwards from just before the path, so an @ in the path is ignored and the
    // last one before it ends the old user info. With a:b@cam/x@2 after a seven-character scheme
    // part, start is 7, end is 14 and the @ is found at 10, so the host begins at 11.
    std::size_t const at = url.rfind('@', end == 0 ? 0 : end - 1);
    std::size_t const host = at != std::string::npos && at >= start ? at + 1 : start;
    // Login and password are encoded separately, so a colon or an @ inside them is not taken for a
    // separator.
    return url.substr(0, start) + RtspClient::encodeUserInfo(login) + ":" + RtspClient::encodeUserInfo(password) + "@" +
           url.substr(host);
}

// The codec priority of the stream: H.264, JPEG, G.711 mu-law, AAC.
int rank(RtspClient::Codec codec)
{
    switch (codec) {
    case RtspClient::Codec::H264:
        return 0;
    case RtspClient::Codec::Jpeg:
        return 1;
    case RtspClient::Codec::Pcmu:
        return 2;
    case RtspClient::Codec::Aac:
        return 3;
    default:
        return 100;
    }
}

} // namespace

struct RtspStream::Impl : public Callback
{
    Impl(std::string u, Callback* c, std::string l, std::string p, bool tcp)
        : url(std::move(u)), hub(c), login(std::move(l)), password(std::move(p)), useTcp(tcp)
    {}

    // The constant members are set before the thread starts, so both threads read them without a
    // lock.
    std::string const url;
    Callback* const hub;
    std::string const login;
    std::string const password;
    bool const useTcp;

    // Read without a lock while a client runs, but written under stopMutex for the sake of
    // waitForStop.
    std::atomic<bool> stop{false};
    // Keeps the most recent failure for error(); a later successful client does not reset it.
    std::atomic<int> lastError{0};
    std::mutex stopMutex;
    std::condition_variable stopChanged;
    std::thread thread;

    void run();
    // One client's run; true when a new client over the other transport is to follow with `tcp`.
    bool runClient(bool tcp, bool fallbackToTcp, bool& nextTcp, bool& nextFallback);
    void waitForStop();
    void fail(Error error);

    void failed(Error error) override { hub->failed(error); }
    void initialized(Codec video, Codec audio) override { hub->initialized(video, audio); }
    void frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs) override
    {
        hub->frameReceived(codec, data, size, timestampMs);
    }
};

void RtspStream::Impl::fail(Error error)
{
    // A request cut short by the destruction ends in some error of the library's; that is no camera's fault.
    if (stop.load()) {
        return;
    }
    // Stored before the callback is told, so a callback that asks for error() already sees this
    // value.
    lastError.store(int(error));
    failed(error);
}

void RtspStream::Impl::waitForStop()
{
    std::unique_lock<std::mutex> lock(stopMutex);
    // The predicate makes this return at once if the stop came before the wait began.
    stopChanged.wait(lock, [this] { return stop.load(); });
}

// Leaves nextTcp and nextFallback untouched unless it returns true. False ends the attempts for
// good, whether or not an error was reported.
bool RtspStream::Impl::runClient(bool tcp, bool fallbackToTcp, bool& nextTcp, bool& nextFallback)
{
    writeLog(P7::Info, std::string("Use TCP = ") + (tcp ? "1" : "0"));
    RtspClient::Options options;
    options.url = addressWithCredentials(url, login, password);
    options.transport = tcp ? RtspClient::Transport::Tcp : RtspClient::Transport::Udp;
    options.userAgent = QCoreApplication::applicationName().toStdString();
    if (!login.empty() && !password.empty()) {
        // The password is listed in both spellings, because the address carries the encoded one.
        options.secrets = {password, RtspClient::encodeUserInfo(password)};
    }
    options.log = [](RtspClient::LogLevel level, std::string const& line) { writeLog(traceLevelOf(level), line); };
    options.logLevel = g_protocolTrace.load() ? RtspClient::LogLevel::Trace : RtspClient::LogLevel::Info;
    // Relaxed order is enough, as the flag only says stop and publishes no other data.
    options.stopRequested = [this] { return stop.load(std::memory_order_relaxed); };
    RtspClient client(options);

    auto const describeFailure = [&client] {
        return "Failed to get sdp description. resultCode: " + std::to_string(client.lastStatus("DESCRIBE")) +
               " resultString: " + client.lastReason("DESCRIBE");
    };
    RtspClient::Outcome const opened = client.open();
    // An outcome reached during destruction means nothing, so it must neither be logged as a
    // failure nor start another client.
    if (stop.load()) {
        return false;
    }
    switch (opened) {
    case RtspClient::Outcome::Ok:
        break;
    case RtspClient::Outcome::TransportRefused:
        if (tcp) {
            writeLog(P7::Info, "Failed to set up the TCP subsession: " + client.lastReason("SETUP"));
            writeLog(P7::Info, "Retrying with UDP");
            nextTcp = false;
            // Turning the fallback off keeps the transports from alternating forever. A stream
            // created for UDP can use at most three clients: UDP that stays silent, TCP that is
            // refused, then UDP without a silence limit.
            nextFallback = false;
            return true;
        }
        writeLog(P7::Info, "Failed to set up the UDP subsession: " + client.lastReason("SETUP"));
        fail(Error::NoSupportedCodecs);
        return false;
    case RtspClient::Outcome::Unauthorized:
        writeLog(P7::Info, describeFailure());
        fail(Error::Unauthorized);
        return false;
    case RtspClient::Outcome::Refused:
        writeLog(P7::Info, describeFailure());
        fail(Error::InvalidUrl);
        return false;
    case RtspClient::Outcome::BadDescription:
        writeLog(P7::Info, "Failed to create media session from SDP description: no usable stream");
        fail(Error::InvalidSdpDesc);
        return false;
    case RtspClient::Outcome::SetupRefused:
        writeLog(P7::Info, "Failed to set up subsession: " + std::to_string(client.lastStatus("SETUP")) + " " +
                               client.lastReason("SETUP"));
        fail(Error::NoSupportedCodecs);
        return false;
    case RtspClient::Outcome::PlayRefused:
    case RtspClient::Outcome::NoAnswer:
        // Stopped, or a server that never answers: the hub's watchdog judges that.
        return false;
    }

    int video = -1;
    int audio = -1;
    for (auto const& track : client.tracks()) {
        int const r = rank(track.codec);
        if (r >= 100) {
            continue;
        }
        int& slot = track.video ? video : audio;
        // The comparison is strict, so the first of two equal tracks stays. With JPEG, H.264 and
        // AAC offered, JPEG takes the video slot, H.264 (0 against 1) replaces it, and AAC takes
        // the audio slot. The stored index is used as a position in tracks(), so the two must
        // agree.
        if (slot < 0 || r < rank(client.tracks()[std::size_t(slot)].codec)) {
            slot = track.index;
        }
    }
    client.choose(video, audio);
    for (int index : {video, audio}) {
        if (index >= 0) {
            writeLog(P7::Info, "Success setup " + client.tracks()[std::size_t(index)].name +
                                   " subsession: " + client.lastReason("SETUP"));
        }
    }
    // Sound alone is not enough: without a usable video track the stream fails, even if an audio
    // track was chosen.
    if (video < 0) {
        fail(Error::NoSupportedCodecs);
        return false;
    }
    // Announced before play and read, so the callback knows the codecs before the first frame
    // reaches it. A missing audio track is announced as Unknown.
    initialized(codecOf(client.tracks()[std::size_t(video)].codec),
                audio < 0 ? Codec::Unknown : codecOf(client.tracks()[std::size_t(audio)].codec));
    // The limit is counted from here, so the time PLAY takes is part of the 10 seconds. The
    // largest time point stands for no limit.
    auto const silenceDeadline = fallbackToTcp ? std::chrono::steady_clock::now() + udpSilenceLimit
                                               : std::chrono::steady_clock::time_point::max();

    RtspClient::Outcome const played = client.play();
    if (stop.load()) {
        return false;
    }
    switch (played) {
    case RtspClient::Outcome::Ok:
        break;
    case RtspClient::Outcome::NoAnswer:
        return false;
    default:
        writeLog(P7::Info, "Failed to play session: " + std::to_string(client.lastStatus("PLAY")) + " " +
                               client.lastReason("PLAY"));
        fail(Error::FailedToStartPlaying);
        return false;
    }

    auto const forward = [this](RtspClient::Unit const& unit) {
        frameReceived(codecOf(unit.codec), unit.data, unit.size, unit.timestampMs);
    };
    // None of these endings calls fail, so the callback gets no error when an established session
    // ends.
    switch (client.read(forward, silenceDeadline)) {
    case RtspClient::ReadEnd::Silent:
        writeLog(P7::Info, "Nothing received over UDP for 10 s: connecting again over TCP");
        nextTcp = true;
        nextFallback = false;
        return true;
    case RtspClient::ReadEnd::Ended:
        writeLog(P7::Info, "The RTSP connection ended");
        return false;
    case RtspClient::ReadEnd::Stopped:
        return false;
    }
    return false;
}

void RtspStream::Impl::run()
{
    bool tcp = useTcp;
    // Only a stream created for UDP moves to TCP; the move to UDP after a refused TCP set-up does not count.
    bool fallbackToTcp = !useTcp;
    // An exception leaving a thread function would terminate the process. Here it is logged, and
    // the thread goes on to wait for the stop.
    try {
        while (!stop.load()) {
            bool nextTcp = tcp;
            bool nextFallback = fallbackToTcp;
            if (!runClient(tcp, fallbackToTcp, nextTcp, nextFallback)) {
                break;
            }
            tcp = nextTcp;
            fallbackToTcp = nextFallback;
        }
    } catch (std::exception const& e) {
        writeLog(P7::Error, std::string("RTSP stream stopped: ") + e.what());
    }
    // Once the last client is done the thread makes no further attempt and idles here until
    // destruction; connecting again takes a new RtspStream.
    waitForStop();
}

RtspStream::RtspStream(std::string const& url, Callback* callback, std::string const& login,
                       std::string const& password, bool useTcp)
    : d(std::make_unique<Impl>(url, callback, login, password, useTcp))
{
    // The thread starts once Impl is complete, but the callback may already be called before this
    // constructor returns to its caller.
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

RtspStream::RtspStream(QString const& url, Callback* callback, std::string const& login, std::string const& password,
                       bool useTcp)
    : RtspStream(url.toStdString(), callback, login, password, useTcp)
{}

// Blocks until the thread has ended, after which no callback comes. It must not run inside a
// callback, since the thread would then join itself, nor under a lock that a callback takes, since
// the join would never finish.
RtspStream::~RtspStream()
{
    {
        // Without the lock, the flag could be set between the waiting thread's check and its
        // sleep; the notification would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(d->stopMutex);
        d->stop.store(true);
    }
    d->stopChanged.notify_all();
    d->thread.join();
}

StreamType RtspStream::type() const
{
    return StreamType::Rtsp;
}

std::string RtspStream::url() const
{
    return d->url;
}

Error RtspStream::error() const
{
    return Error(d->lastError.load());
}

void RtspStream::setProtocolTrace(bool on)
{
    g_protocolTrace.store(on);
}

} // namespace core::media::ip_camera
