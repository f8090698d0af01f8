/*
 * Runs one RTSP session over FFmpeg's demuxer and hands its media to a callback as whole units
 * with millisecond times. The order is open(), choose(), play(), then read(), which loops on the
 * calling thread until a stop, silence or an error. FFmpeg's messages return through a per-thread
 * hook to the same Impl, which joins them into lines, picks out the status of each answer and logs
 * them masked. Those statuses later decide which Outcome a failed open gets. H.264 pieces are
 * gathered into access units by their time; other codecs pass through packet by packet.
 */
#include "platform/av/rtsp_client.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include <QDebug>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <map>

namespace platform::av {

namespace {

// What FFmpeg reads for a camera: RTSP on TCP, RTP and RTCP on UDP; nothing that reaches files or other hosts.
constexpr char rtspProtocols[] = "rtsp,rtp,udp,tcp";
// Socket receive buffer for UDP media, and how long RTP packets are held for reordering.
constexpr int udpReceiveBuffer = 2000000;
// In microseconds, the unit of AVFormatContext::max_delay, so packets wait at most 0.2 s for a
// missing one.
constexpr int reorderDelayUs = 200000;
// An access unit that grows beyond this (a stream of fragments that never ends) is dropped.
constexpr std::size_t maxUnitBytes = 16u << 20;
// How long the interrupt callback lets the closing exchange run once the destructor has started
// it.
constexpr auto teardownGrace = std::chrono::milliseconds(300);
constexpr int maxLinesPerSecond = 40;

// The session whose FFmpeg call is running on this thread, null outside such a call. SessionScope
// alone sets it, together with the log hook.
thread_local RtspClient::Impl* t_session = nullptr;

// read() depends on this result: H264 sends a track through the gathering of access units, while
// every other value, Other included, delivers each packet as it comes.
RtspClient::Codec codecOf(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264:
        return RtspClient::Codec::H264;
    case AV_CODEC_ID_MJPEG:
        return RtspClient::Codec::Jpeg;
    case AV_CODEC_ID_PCM_MULAW:
        return RtspClient::Codec::Pcmu;
    case AV_CODEC_ID_PCM_ALAW:
        return RtspClient::Codec::Pcma;
    case AV_CODEC_ID_AAC:
        return RtspClient::Codec::Aac;
    default:
        return RtspClient::Codec::Other;
    }
}

// The encoding names RTP descriptions use, which differ from FFmpeg's own: AAC is "MPEG4-GENERIC"
// here, not "aac". A codec outside the list keeps FFmpeg's name.
std::string payloadName(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264:
        return "H264";
    case AV_CODEC_ID_MJPEG:
        return "JPEG";
    case AV_CODEC_ID_PCM_MULAW:
        return "PCMU";
    case AV_CODEC_ID_PCM_ALAW:
        return "PCMA";
    case AV_CODEC_ID_AAC:
        return "MPEG4-GENERIC";
    default:
        return avcodec_get_name(id);
    }
}

// FFmpeg's levels grow with verbosity, so each test takes all that is at least as severe and the
// order of the tests matters. Fatal and panic messages become Error, and verbose ones, which lie
// between info and debug, become Debug.
RtspClient::LogLevel levelOf(int ffmpegLevel)
{
    if (ffmpegLevel <= AV_LOG_ERROR) {
        return RtspClient::LogLevel::Error;
    }
    if (ffmpegLevel <= AV_LOG_WARNING) {
        return RtspClient::LogLevel::Warning;
    }
    if (ffmpegLevel <= AV_LOG_INFO) {
        return RtspClient::LogLevel::Info;
    }
    if (ffmpegLevel <= AV_LOG_DEBUG) {
        return RtspClient::LogLevel::Debug;
    }
    return RtspClient::LogLevel::Trace;
}

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool startsWith(std::string const& text, char const* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The positions of the NAL units of an Annex B buffer (after their start codes).
std::vector<std::pair<std::size_t, std::size_t>> annexBUnits(std::uint8_t const* data, std::size_t size)
{
    // Pairs of offset and length, not pointers. For 00 00 00 01 67 AA 00 00 00 01 68 BB the result
    // is (4, 2) and (10, 2).
    std::vector<std::pair<std::size_t, std::size_t>> units;
    std::size_t i = 0;
    std::size_t start = std::string::npos;
    // Written as i + 2 < size because size - 2 would wrap around for a buffer of fewer than two
    // bytes.
    while (i + 2 < size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != std::string::npos) {
                std::size_t end = i;
                // The search matches the three-byte code, so the extra zero of a four-byte code
                // still hangs on the unit before it. A NAL unit does not end in a zero byte, so
                // the zeros cut here are not part of its content.
                while (end > start && data[end - 1] == 0) {
                    --end;
                }
                units.emplace_back(start, end - start);
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    // The last unit has no start code after it and runs to the end of the buffer. Without any
    // start code, start is still npos and the list stays empty.
    if (start != std::string::npos && start < size) {
        units.emplace_back(start, size - start);
    }
    return units;
}

} // namespace

// All state of one session. It has no lock: the log hook, the interrupt callback and read() work
// on it from the thread that runs the session.
struct RtspClient::Impl
{
    explicit Impl(Options o) : options(std::move(o)) {}

    Options options;
    // Set only once avformat_open_input() has succeeded; null means there is nothing to play, read
    // or tear down.
    AVFormatContext* context = nullptr;
    std::vector<Track> tracks;
    // Stream indexes given to choose(); -1 matches no stream, so that kind of media is skipped.
    int videoTrack = -1;
    int audioTrack = -1;
    bool played = false;

    // What the interrupt callback looks at; all on the session's thread.
    bool closing = false;
    std::chrono::steady_clock::time_point closeDeadline;
    // The latest possible time until read() sets a real one, so silence cannot interrupt open() or
    // play().
    std::chrono::steady_clock::time_point silenceDeadline = std::chrono::steady_clock::time_point::max();
    // Set by the first non-empty packet of a chosen track and not reset; from then on the silence
    // deadline no longer counts.
    bool anyReceived = false;

    // The protocol as the trace shows it: the last request sent, and the status of the last answer per method.
    std::string lastMethod;
    // True between the "Sending:" line and the next one, which is the request itself and begins
    // with its method.
    bool expectRequestLine = false;
    // Status code and reason by method. A later answer replaces an earlier one, so a DESCRIBE
    // refused with 401 and then accepted with credentials stands as 200.
    std::map<std::string, std::pair<int, std::string>> statuses;
    std::string pendingLine;
    // Kept between calls for av_log_format_line2(), which uses it to put its prefix only at the
    // start of a line, as one line may arrive in several messages.
    int printPrefix = 1;

    // H.264 access unit being gathered from the depacketiser's pieces, and its time.
    std::vector<std::uint8_t> unit;
    // In the time base of the video stream; converted to milliseconds only on delivery.
    std::int64_t unitPts = AV_NOPTS_VALUE;
    bool unitTooLarge = false;
    bool parameterSetsSent = false;
    // One packet reused for every read, so each path through the loop in read() has to unref it
    // before the next av_read_frame().
    ffmpeg::PacketPtr packet{av_packet_alloc()};

    static int interruptCallback(void* opaque);
    void onLog(void* avContext, int level, char const* format, va_list arguments);
    void onLine(int level, std::string const& line);
    Outcome classifyOpenFailure(int code) const;
    void deliverUnit(std::function<void(Unit const&)> const& onUnit);
    void sendParameterSets(int trackIndex, std::function<void(Unit const&)> const& onUnit);
    // A server's bad packets can make FFmpeg complain for each one: outside the protocol trace a few dozen lines a
    // second are kept, and the count of those left out follows.
    std::chrono::steady_clock::time_point logWindowStart;
    int linesInWindow = 0;
    int linesLeftOut = 0;

    // With 55 lines in one second, 40 pass and 15 are counted; the notice about the 15 goes out
    // with the first line that comes after that second. At the Trace level nothing is held back,
    // since the protocol exchange has to be complete to be of use.
    void log(LogLevel level, std::string const& line)
    {
        // The levels are compared as numbers, so this relies on LogLevel being declared from the
        // most severe to the most verbose.
        if (!options.log || int(level) > int(options.logLevel)) {
            return;
        }
        if (options.logLevel != LogLevel::Trace) {
            auto const now = std::chrono::steady_clock::now();
            if (now - logWindowStart > std::chrono::seconds(1)) {
                logWindowStart = now;
                linesInWindow = 0;
                if (linesLeftOut > 0) {
                    options.log(LogLevel::Warning,
                                std::to_string(linesLeftOut) + " lines of the RTSP library left out");
                    linesLeftOut = 0;
                }
            }
            if (++linesInWindow > maxLinesPerSecond) {
                ++linesLeftOut;
                return;
            }
        }
        // Masking happens here, at the one exit for FFmpeg's text, so a caller of log() need not
        // mask its line first.
        options.log(level, mask(line, options.secrets));
    }
};

namespace {

void sessionLine(void* user, void* context, int level, char const* format, va_list arguments)
{
    static_cast<RtspClient::Impl*>(user)->onLog(context, level, format, arguments);
}

// Sets the session whose thread this is for the length of one FFmpeg call, so its messages find it; the lines of
// threads that run no session keep the platform layer's shared route.
class SessionScope
{
public:
    // The session before is remembered and restored, so a callback that runs another session on
    // this thread gives the hook back when its scope ends.
    explicit SessionScope(RtspClient::Impl* session) : m_previous(t_session) { enter(session); }
    ~SessionScope() { enter(m_previous); }
    SessionScope(SessionScope const&) = delete;
    SessionScope& operator=(SessionScope const&) = delete;

private:
    static void enter(RtspClient::Impl* session)
    {
        t_session = session;
        // The hook and t_session change together; a null session takes the hook off the thread.
        ffmpeg::setThreadLogHook(session ? sessionLine : nullptr, session);
    }

    RtspClient::Impl* m_previous;
};

} // namespace

// FFmpeg polls this while it waits on the network; a non-zero result ends the wait with
// AVERROR_EXIT. The closing test comes first because a stop already asked for would otherwise cut
// off the TEARDOWN at once.
int RtspClient::Impl::interruptCallback(void* opaque)
{
    auto* self = static_cast<Impl*>(opaque);
    auto const now = std::chrono::steady_clock::now();
    if (self->closing) {
        return now > self->closeDeadline ? 1 : 0;
    }
    if (self->options.stopRequested && self->options.stopRequested()) {
        return 1;
    }
    return !self->anyReceived && now > self->silenceDeadline ? 1 : 0;
}

// Turns FFmpeg's messages, which may hold part of a line or several lines, into whole lines for
// onLine(). A line gets the level of the message that completes it.
void RtspClient::Impl::onLog(void* avContext, int level, char const* format, va_list arguments)
{
    va_list copy;
    // Formatting uses up a va_list, so each of the two passes works on its own copy and the
    // caller's stays usable.
    va_copy(copy, arguments);
    char piece[4096];
    int const length = av_log_format_line2(avContext, level, format, copy, piece, sizeof piece, &printPrefix);
    va_end(copy);
    // The returned length is that of the full text without its terminator, as with snprintf: 4096
    // or more means that piece holds only the beginning.
    if (length >= int(sizeof piece)) {
        // A long message (a description, a whole request): formatted again in full.
        std::string whole(std::size_t(length) + 1, '\0');
        int prefix = 1;
        va_copy(copy, arguments);
        av_log_format_line2(avContext, level, format, copy, whole.data(), int(whole.size()), &prefix);
        va_end(copy);
        whole.resize(std::size_t(length));
        pendingLine += whole;
    } else if (length > 0) {
        pendingLine += piece;
    }
    std::size_t newline;
    while ((newline = pendingLine.find('\n')) != std::string::npos) {
        std::string line = pendingLine.substr(0, newline);
        pendingLine.erase(0, newline + 1);
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        onLine(level, line);
    }
    // A line that never ends is cut rather than kept growing.
    if (pendingLine.size() > 65536) {
        onLine(level, pendingLine.substr(0, 4096));
        pendingLine.clear();
    }
}

// Follows the protocol from the text of the log. The parsing comes before log(), so a line that
// the level or the rate limit drops still updates the statuses.
void RtspClient::Impl::onLine(int level, std::string const& line)
{
    // The text after FFmpeg's "[rtsp @ 0x...] " prefix.
    std::string content = line;
    if (!content.empty() && content.front() == '[') {
        std::size_t const close = content.find("] ");
        // The " @ " has to lie inside the brackets, so a message that merely begins with a bracket
        // keeps its text.
        if (close != std::string::npos && content.find(" @ ") < close) {
            content.erase(0, close + 2);
        }
    }
    if (expectRequestLine) {
        expectRequestLine = false;
        lastMethod = content.substr(0, content.find(' '));
    }
    if (content == "Sending:") {
        expectRequestLine = true;
    } else if (startsWith(content, "line='RTSP/1.0 ")) {
        std::string status = content.substr(std::strlen("line='RTSP/1.0 "));
        if (!status.empty() && status.back() == '\'') {
            status.pop_back();
        }
        std::size_t const space = status.find(' ');
        // "401 Unauthorized" is stored as 401 and "Unauthorized"; atoi stops at the space, and a
        // status without a reason gets an empty one.
        statuses[lastMethod] = {std::atoi(status.c_str()), space == std::string::npos ? "" : status.substr(space + 1)};
    } else if (startsWith(content, "method ")) {
        // "method DESCRIBE failed: 401 Unauthorized": the answer's status also without the trace.
        std::size_t const failed = content.find(" failed: ");
        // The 7 and 9 below are the lengths of "method " and " failed: ".
        if (failed != std::string::npos) {
            std::string const method = content.substr(7, failed - 7);
            std::string const rest = content.substr(failed + 9);
            std::size_t digits = 0;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
                ++digits;
            }
            std::string reason = rest.substr(digits);
            while (!reason.empty() && reason.front() == ' ') {
                reason.erase(0, 1);
            }
            statuses[method] = {std::atoi(rest.c_str()), reason};
        }
    }
    log(levelOf(level), line);
}

// Goes from the latest stage of the exchange back to the earliest, since a session that failed at
// SETUP also has a good DESCRIBE on record.
RtspClient::Outcome RtspClient::Impl::classifyOpenFailure(int code) const
{
    // An interrupted or timed-out call comes first: statuses from before the interruption say
    // nothing about why it ended.
    if (code == AVERROR_EXIT || code == AVERROR(ETIMEDOUT)) {
        return Outcome::NoAnswer;
    }
    auto const status = [this](char const* method) {
        auto const found = statuses.find(method);
        return found == statuses.end() ? 0 : found->second.first;
    };
    // 461 is RTSP's "Unsupported Transport". It is tested before the general SETUP case, which
    // would swallow it, so that the caller can tell it from other refusals.
    if (code == AVERROR(EPROTONOSUPPORT) || status("SETUP") == 461) {
        return Outcome::TransportRefused;
    }
    // Any SETUP on record, answered or merely sent, means that the description was accepted
    // before.
    if (statuses.count("SETUP") || lastMethod == "SETUP") {
        return Outcome::SetupRefused;
    }
    if (status("DESCRIBE") == 401 || status("OPTIONS") == 401 || code == AVERROR_HTTP_UNAUTHORIZED) {
        return Outcome::Unauthorized;
    }
    // The server described the stream, yet no SETUP followed, so the description itself could not
    // be used.
    if (status("DESCRIBE") == 200) {
        return Outcome::BadDescription;
    }
    return Outcome::Refused;
}

RtspClient::RtspClient(Options options) : d(std::make_unique<Impl>(std::move(options)))
{
    ffmpeg::routeLog();
}

RtspClient::~RtspClient()
{
    if (d->context) {
        // Covers the close below, so that the messages of the teardown still reach this session;
        // it ends before d is destroyed.
        SessionScope scope(d.get());
        // TEARDOWN goes out even when a stop was asked for; a socket that takes no more gets a short while only.
        d->closing = true;
        d->closeDeadline = std::chrono::steady_clock::now() + teardownGrace;
        avformat_close_input(&d->context);
    }
}

RtspClient::Outcome RtspClient::open()
{
    SessionScope scope(d.get());
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return Outcome::Refused;
    }
    // Has to be set before avformat_open_input(), which already connects and waits.
    context->interrupt_callback = {&Impl::interruptCallback, d.get()};
    // The units are gathered here, not by FFmpeg's parsers, so that their size stays bounded.
    context->flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    context->max_delay = reorderDelayUs;
    AVDictionary* dictionary = nullptr;
    av_dict_set(&dictionary, "rtsp_transport", d->options.transport == Transport::Tcp ? "tcp" : "udp", 0);
    av_dict_set(&dictionary, "protocol_whitelist", rtspProtocols, 0);
    // Keeps FFmpeg from sending PLAY while opening, which leaves room for choose() before play().
    av_dict_set(&dictionary, "initial_pause", "1", 0);
    av_dict_set(&dictionary, "allowed_media_types", "video+audio", 0);
    av_dict_set_int(&dictionary, "buffer_size", udpReceiveBuffer, 0);
    if (!d->options.userAgent.empty()) {
        av_dict_set(&dictionary, "user_agent", d->options.userAgent.c_str(), 0);
    }
    // On failure FFmpeg frees the context itself and nulls the local pointer; d->context stays
    // null, so the destructor has nothing to close.
    int const code = avformat_open_input(&context, d->options.url.c_str(), av_find_input_format("rtsp"), &dictionary);
    av_dict_free(&dictionary);
    if (code < 0) {
        d->log(LogLevel::Debug, "open: " + ffmpeg::errorText(code));
        return d->classifyOpenFailure(code);
    }
    d->context = context;
    for (unsigned int i = 0; i < context->nb_streams; ++i) {
        AVCodecParameters const* parameters = context->streams[i]->codecpar;
        Track track;
        // Tracks are added in stream order, so a track's position in the list equals its stream
        // index; read() looks tracks up that way.
        track.index = int(i);
        track.codec = codecOf(parameters->codec_id);
        track.video = parameters->codec_type == AVMEDIA_TYPE_VIDEO;
        track.name = payloadName(parameters->codec_id);
        d->tracks.push_back(track);
    }
    return d->tracks.empty() ? Outcome::BadDescription : Outcome::Ok;
}

std::vector<RtspClient::Track> const& RtspClient::tracks() const
{
    return d->tracks;
}

void RtspClient::choose(int videoTrack, int audioTrack)
{
    d->videoTrack = videoTrack;
    d->audioTrack = audioTrack;
    for (unsigned int i = 0; d->context && i < d->context->nb_streams; ++i) {
        bool const kept = int(i) == videoTrack || int(i) == audioTrack;
        // This is a request to the demuxer; read() compares the index again and releases packets
        // of other streams that still arrive.
        d->context->streams[i]->discard = kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

RtspClient::Outcome RtspClient::play()
{
    if (!d->context) {
        return Outcome::Refused;
    }
    SessionScope scope(d.get());
    int const code = av_read_play(d->context);
    if (code < 0) {
        return code == AVERROR_EXIT || code == AVERROR(ETIMEDOUT) ? Outcome::NoAnswer : Outcome::PlayRefused;
    }
    d->played = true;
    return Outcome::Ok;
}

// Delivers the SPS and PPS from the session description, one unit each with a four-byte start code
// and time 0, ahead of the first picture.
void RtspClient::Impl::sendParameterSets(int trackIndex, std::function<void(Unit const&)> const& onUnit)
{
    // Set before the check for extradata, so a stream without any is not looked at again for each
    // packet.
    parameterSetsSent = true;
    AVCodecParameters const* parameters = context->streams[trackIndex]->codecpar;
    if (!parameters->extradata || parameters->extradata_size <= 0) {
        return;
    }
    std::vector<std::uint8_t> buffer;
    for (auto const& [offset, length] : annexBUnits(parameters->extradata, std::size_t(parameters->extradata_size))) {
        buffer.assign({0, 0, 0, 1});
        buffer.insert(buffer.end(), parameters->extradata + offset, parameters->extradata + offset + length);
        Unit parameterSet;
        parameterSet.track = trackIndex;
        parameterSet.codec = Codec::H264;
        // Points into a buffer that the next round overwrites, so the data is valid only during
        // the callback.
        parameterSet.data = buffer.data();
        parameterSet.size = std::uint32_t(buffer.size());
        parameterSet.timestampMs = 0;
        onUnit(parameterSet);
    }
}

// Hands over the gathered access unit and resets the gathering. A unit marked too large is cleared
// without reaching the callback.
void RtspClient::Impl::deliverUnit(std::function<void(Unit const&)> const& onUnit)
{
    if (!unit.empty() && !unitTooLarge) {
        AVStream const* stream = context->streams[videoTrack];
        Unit out;
        out.track = videoTrack;
        out.codec = Codec::H264;
        out.data = unit.data();
        out.size = std::uint32_t(unit.size());
        // With a time base of 1/90000, a time of 180000 becomes 2000 ms.
        std::int64_t const ms = unitPts == AV_NOPTS_VALUE ? 0 : av_rescale_q(unitPts, stream->time_base, {1, 1000});
        // A negative time becomes 0, as the cast to unsigned would turn it into a huge one.
        out.timestampMs = std::uint64_t(std::max<std::int64_t>(ms, 0));
        onUnit(out);
    }
    unit.clear();
    unitTooLarge = false;
}

RtspClient::ReadEnd RtspClient::read(std::function<void(Unit const&)> const& onUnit,
                                     std::chrono::steady_clock::time_point silenceDeadline)
{
    if (!d->context || !d->played) {
        return ReadEnd::Ended;
    }
    SessionScope scope(d.get());
    d->silenceDeadline = silenceDeadline;
    AVPacket* packet = d->packet.get();
    for (;;) {
        if (d->options.stopRequested && d->options.stopRequested()) {
            return ReadEnd::Stopped;
        }
        int const code = av_read_frame(d->context, packet);
        if (code == AVERROR(EAGAIN)) {
            continue;
        }
        if (code < 0) {
            // A stop makes av_read_frame() fail through the interrupt callback, so it is asked
            // about again before the error is read as silence or an end.
            if (d->options.stopRequested && d->options.stopRequested()) {
                return ReadEnd::Stopped;
            }
            // Silent means that no media ever came; an error after the first packet is an end,
            // even when it is a timeout.
            if (!d->anyReceived && (std::chrono::steady_clock::now() > silenceDeadline || code == AVERROR(ETIMEDOUT))) {
                return ReadEnd::Silent;
            }
            d->log(LogLevel::Info, "read: " + ffmpeg::errorText(code));
            return ReadEnd::Ended;
        }
        int const index = packet->stream_index;
        if ((index != d->videoTrack && index != d->audioTrack) || packet->size <= 0) {
            av_packet_unref(packet);
            continue;
        }
        d->anyReceived = true;
        Track const& track = d->tracks[std::size_t(index)];
        // With AVFMT_FLAG_NOFILLIN FFmpeg does not fill in missing times, so the decoding time
        // stands in for an absent pts.
        std::int64_t const pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (track.codec == Codec::H264) {
            if (!d->parameterSetsSent) {
                d->sendParameterSets(index, onUnit);
            }
            // The depacketiser gives a NAL unit, or a fragment of one, at a time; the pieces of one picture share
            // its time, so a new time closes the unit before.
            if (!d->unit.empty() && pts != d->unitPts) {
                d->deliverUnit(onUnit);
            }
            if (d->unit.empty()) {
                d->unitPts = pts;
                // Makes the first start code four bytes long: 00 00 01 65 is stored as 00 00 00 01
                // 65. Only the first piece of a unit is checked; later ones are appended as they
                // come.
                if (packet->size >= 3 && packet->data[0] == 0 && packet->data[1] == 0 && packet->data[2] == 1) {
                    d->unit.push_back(0);
                }
            }
            if (!d->unitTooLarge) {
                // A unit of exactly 16777216 bytes is still kept.
                if (d->unit.size() + std::size_t(packet->size) > maxUnitBytes) {
                    d->unitTooLarge = true;
                    d->unit.clear();
                    d->unit.shrink_to_fit();
                    // One byte keeps the unit non-empty, so the next new time still calls
                    // deliverUnit(), which clears unitTooLarge. With an empty unit that call would
                    // never come and all later pictures would be dropped.
                    d->unit.push_back(0);
                    d->log(LogLevel::Warning, "Dropped an access unit over " + std::to_string(maxUnitBytes) + " bytes");
                } else {
                    d->unit.insert(d->unit.end(), packet->data, packet->data + packet->size);
                }
            }
        } else {
            AVStream const* stream = d->context->streams[index];
            Unit out;
            out.track = index;
            out.codec = track.codec;
            // Points into the packet, which is released right after the callback; a receiver that
            // needs the data longer has to copy it.
            out.data = packet->data;
            out.size = std::uint32_t(packet->size);
            std::int64_t const ms = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, stream->time_base, {1, 1000});
            out.timestampMs = std::uint64_t(std::max<std::int64_t>(ms, 0));
            onUnit(out);
        }
        av_packet_unref(packet);
    }
}

bool RtspClient::received() const
{
    return d->anyReceived;
}

// 0 when no answer to this method has been seen, which no real status uses.
int RtspClient::lastStatus(std::string const& method) const
{
    auto const found = d->statuses.find(method);
    return found == d->statuses.end() ? 0 : found->second.first;
}

std::string RtspClient::lastReason(std::string const& method) const
{
    auto const found = d->statuses.find(method);
    return found == d->statuses.end() ? std::string() : found->second.second;
}

std::string RtspClient::mask(std::string line, std::vector<std::string> const& secrets)
{
    // user:password@ after any scheme.
    for (std::size_t scheme = line.find("://"); scheme != std::string::npos; scheme = line.find("://", scheme + 3)) {
        std::size_t const start = scheme + 3;
        std::size_t end = start;
        while (end < line.size() && std::strchr("/ \t'\"<>", line[end]) == nullptr) {
            ++end;
        }
        // The last '@' before the end of the host part counts, so a password that holds an '@' is
        // hidden whole.
        std::size_t const at = line.rfind('@', end == 0 ? 0 : end - 1);
        // The backward search can run past the URL to an earlier '@', such as the one in FFmpeg's
        // "[rtsp @ 0x...]" prefix; that one lies before start and is ignored.
        if (at != std::string::npos && at >= start && at < end) {
            line.replace(start, at - start, "***");
        }
    }
    // The whole value of an Authorization header (a digest response is as good as the password for a replay).
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Lower-casing keeps the length, so a position in the copy is valid in the line itself.
    std::size_t const header = lower.find("authorization:");
    if (header != std::string::npos) {
        line.replace(header + std::strlen("authorization:"), std::string::npos, " ***");
    }
    // Short secrets would mask half of every line; those the two rules above cover.
    for (auto const& secret : secrets) {
        if (secret.size() < 3) {
            continue;
        }
        // Goes on behind the three asterisks just put in, so the loop ends even for a secret that
        // occurs in its own replacement.
        for (std::size_t found = line.find(secret); found != std::string::npos; found = line.find(secret, found + 3)) {
            line.replace(found, secret.size(), "***");
        }
    }
    return line;
}

// Percent-encodes a user name or password for a URL: "p@ss/1" becomes "p%40ss%2F1". With '@', ':'
// and '/' encoded, the parts of the URL stay distinct, and mask() finds where the credentials end.
std::string RtspClient::encodeUserInfo(std::string const& text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, because a byte from 0x80 up would be negative as a signed char and c >> 4 would
    // index before the table.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

} // namespace platform::av
