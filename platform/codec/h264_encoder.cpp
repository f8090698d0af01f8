#include "platform/codec/h264_encoder.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <libyuv/convert_from_argb.h>

#include <QDebug>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::codec {

namespace {

// Level 6.2's largest picture side; x264 refuses larger ones anyway, after allocating for them.
constexpr int maximalSide = 8192;
constexpr unsigned int maximalFrameRate = 1000;
// The rate control's view of a stream whose frame rate is not known.
constexpr unsigned int assumedFrameRate = 30;
// Enough for 1080p at 60 frames per second with the fast preset; more threads would add a picture of delay each.
constexpr int encoderThreads = 4;
// Pictures the rate control looks ahead; with the threads the delay stays under maximalFrameDelay.
constexpr int lookaheadFrames = 10;

constexpr std::uint8_t nalIdr = 5;
constexpr std::uint8_t nalSequenceParameterSet = 7;
constexpr std::uint8_t nalPictureParameterSet = 8;
std::uint8_t const startCode[] = {0, 0, 0, 1};

struct NalUnit
{
    std::uint8_t const* data;
    std::size_t size;
    std::uint8_t type() const { return data[0] & 0x1f; }
};

// The NAL units of an Annex B buffer with three- or four-byte start codes; the zero bytes before a start code
// belong to it, not to the unit before.
std::vector<NalUnit> splitAnnexB(std::uint8_t const* data, std::size_t size)
{
    std::vector<NalUnit> units;
    auto findStart = [&](std::size_t from) {
        for (std::size_t i = from; i + 3 <= size; ++i) {
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                return i;
            }
        }
        return size;
    };
    std::size_t start = findStart(0);
    while (start < size) {
        std::size_t const begin = start + 3;
        std::size_t const next = findStart(begin);
        std::size_t end = next;
        while (end > begin && data[end - 1] == 0) {
            --end;
        }
        if (end > begin) {
            units.push_back({data + begin, end - begin});
        }
        start = next;
    }
    return units;
}

void appendUnit(std::vector<std::uint8_t>& out, std::uint8_t const* data, std::size_t size)
{
    out.insert(out.end(), std::begin(startCode), std::end(startCode));
    out.insert(out.end(), data, data + size);
}

bool setOption(void* object, char const* name, char const* value)
{
    return av_opt_set(object, name, value, 0) >= 0;
}

bool setOption(void* object, char const* name, std::int64_t value)
{
    return av_opt_set_int(object, name, value, 0) >= 0;
}

} // namespace

struct H264Encoder::Impl
{
    Impl(OutputHandler outputHandler, FailureHandler failureHandler)
        : output(std::move(outputHandler)), failure(std::move(failureHandler))
    {}

    void run();
    // Queue lock held.
    bool decideKeyFrame(std::int64_t timestampMs);
    // False when the encoder failed (the failure handler has been told).
    bool encodeOne(H264Picture& picture);
    bool drain();
    // Ends the stream and hands out every picture the encoder still holds.
    bool finish();
    void deliver(AVPacket const& packet);

    template <typename Call> void callHandler(Call&& call)
    {
        // Nothing may leave the encoder's thread; a handler that throws loses only its own picture.
        try {
            call();
        } catch (std::exception const& e) {
            qWarning() << "H.264 encoder: output handler failed:" << e.what();
        } catch (...) {
            qWarning() << "H.264 encoder: output handler failed";
        }
    }

    OutputHandler const output;
    FailureHandler const failure;

    // Set by open() before the thread starts, then only the thread's.
    platform::av::ffmpeg::CodecContextPtr context;
    platform::av::ffmpeg::FramePtr frame;
    platform::av::ffmpeg::PacketPtr packet;
    std::vector<NalUnit> parameterSets;
    int width = 0;
    int height = 0;
    bool callerThread = false;
    bool millisecondTimeBase = false;
    bool parameterSetsInKeyFrames = true;
    std::int64_t nextPts = 0;
    // The caller's times of the pictures inside the encoder, by their pts; no reordering, so the oldest comes out
    // first.
    std::deque<std::pair<std::int64_t, std::int64_t>> times;

    // The queue lock guards the fields below it.
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<H264Picture> waiting;
    // The key-frame rule's state: encode() asks for key frames by it, and the output raises the last key frame's
    // time to that of each key frame that comes out.
    unsigned int frameRate = 0;
    bool keyFrameRule = true;
    // Set once flush() has begun; with the encoder's own thread, what its end of the stream came to.
    bool flushed = false;
    bool flushSucceeded = false;
    int framesSinceForcedKeyFrame = 0;
    std::int64_t lastKeyFrameTimeMs = 0;
    std::int64_t lastFrameTimeMs = 0;
    bool hadFrame = false;
    bool coding = false;
    bool stopping = false;
    bool opened = false;
    std::thread thread;
};

H264Encoder::H264Encoder(OutputHandler output, FailureHandler failure)
    : d(std::make_unique<Impl>(std::move(output), std::move(failure)))
{}

H264Encoder::~H264Encoder()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = true;
        d->waiting.clear();
    }
    d->wake.notify_all();
    if (d->thread.joinable()) {
        d->thread.join();
    }
}

H264OpenResult H264Encoder::open(std::string const& encoderName, H264Settings const& settings)
{
    H264OpenResult result;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        if (d->opened) {
            result.status = AVERROR(EINVAL);
            return result;
        }
    }
    AVCodec const* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!codec || codec->id != AV_CODEC_ID_H264) {
        result.outcome = H264OpenResult::EncoderNotFound;
        result.status = AVERROR_ENCODER_NOT_FOUND;
        return result;
    }
    // Checked whole before the codec sees them: x264 codes 4:2:0 only, so both sides must be even.
    if (settings.width <= 0 || settings.height <= 0 || settings.width > maximalSide || settings.height > maximalSide ||
        settings.width % 2 != 0 || settings.height % 2 != 0 || settings.frameRate > maximalFrameRate) {
        result.status = AVERROR(EINVAL);
        return result;
    }
    platform::av::ffmpeg::routeLog();
    platform::av::ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    platform::av::ffmpeg::FramePtr frame(av_frame_alloc());
    platform::av::ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        result.status = AVERROR(ENOMEM);
        return result;
    }
    unsigned int const rate = settings.frameRate != 0 ? settings.frameRate : assumedFrameRate;
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = settings.millisecondTimeBase ? AVRational{1, 1000} : AVRational{1, int(rate)};
    // The BGRA conversion is libyuv's BT.601 in video range; the stream says so, for the decoders. The pictures
    // themselves are sRGB, whose primaries and transfer are BT.709's.
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_range = AVCOL_RANGE_MPEG;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    // Parameter sets come out once, in the extra data, and go in front of every key frame from there.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->thread_count = encoderThreads;

    auto refuse = [&result](bool taken, H264Property property) {
        if (!taken) {
            result.refused.push_back(property);
        }
    };
    void* const priv = context->priv_data;
    refuse(setOption(context.get(), "bf", std::int64_t(0)), H264Property::AllowFrameReordering);
    // Not a real-time session: the fast preset and a short look-ahead, not the zero-latency tuning.
    refuse(setOption(priv, "preset", "veryfast"), H264Property::RealTime);
    if (settings.keyFrameInterval != 0) {
        // The encoder's own interval, and its scene cuts, place every key frame.
        refuse(setOption(context.get(), "g", std::int64_t(settings.keyFrameInterval)),
               H264Property::MaxKeyFrameInterval);
    } else {
        // encode() asks for every key frame by the rule (by time and at 2 x frame rate frames); the encoder's own
        // interval only backs that up, so it lies beyond the rule: x264 places its own ones a few pictures early.
        // With a frame rate of 0 every picture is a key frame, and a one-picture interval says so.
        refuse(setOption(context.get(), "g", std::int64_t(settings.frameRate != 0 ? 4 * settings.frameRate : 1)),
               H264Property::MaxKeyFrameInterval);
        // Key frames come from the interval and from the caller alone, not from scene cuts, so that their spacing
        // and the bit rate they cost are what the caller planned.
        refuse(setOption(priv, "sc_threshold", std::int64_t(0)), H264Property::MaxKeyFrameInterval);
    }
    // A key frame asked for is an IDR picture, so that a viewer can start there.
    refuse(setOption(priv, "forced-idr", std::int64_t(1)), H264Property::MaxKeyFrameIntervalDuration);
    // (Also: x264's own messages only from warnings up; its statistics at the end are no news for the log.)
    refuse(setOption(priv, "rc-lookahead", std::int64_t(lookaheadFrames)) &&
               setOption(priv, "x264-params", "sync-lookahead=0:log=1"),
           H264Property::MaxFrameDelayCount);
    context->framerate = AVRational{int(rate), 1};
    if (settings.bitRate != 0) {
        refuse(setOption(context.get(), "b", std::int64_t(settings.bitRate)), H264Property::AverageBitRate);
    }
    refuse(setOption(priv, "profile", "high"), H264Property::ProfileLevel);
    refuse(setOption(priv, "coder", "cabac"), H264Property::EntropyMode);

    int const status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0) {
        result.status = status;
        return result;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = settings.width;
    frame->height = settings.height;
    if (int const allocated = av_frame_get_buffer(frame.get(), 0); allocated < 0) {
        result.status = allocated;
        return result;
    }
    std::vector<NalUnit> sets;
    for (NalUnit const& unit : splitAnnexB(context->extradata, std::size_t(std::max(context->extradata_size, 0)))) {
        if (unit.type() == nalSequenceParameterSet || unit.type() == nalPictureParameterSet) {
            sets.push_back(unit);
        }
    }
    if (sets.empty()) {
        result.status = AVERROR_INVALIDDATA;
        return result;
    }

    d->context = std::move(context);
    d->frame = std::move(frame);
    d->packet = std::move(packet);
    d->parameterSets = std::move(sets);
    d->width = settings.width;
    d->height = settings.height;
    d->callerThread = settings.callerThread;
    d->millisecondTimeBase = settings.millisecondTimeBase;
    d->parameterSetsInKeyFrames = settings.parameterSetsInKeyFrames;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->frameRate = settings.frameRate;
        d->keyFrameRule = settings.keyFrameInterval == 0;
        d->opened = true;
    }
    if (!d->callerThread) {
        d->thread = std::thread([this] { d->run(); });
    }
    result.outcome = H264OpenResult::Opened;
    return result;
}

bool H264Encoder::isOpen() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->opened;
}

std::vector<std::uint8_t> H264Encoder::parameterSets() const
{
    // Set by open() before it reports the encoder open, and never changed.
    if (!isOpen()) {
        return {};
    }
    std::vector<std::uint8_t> sets;
    for (NalUnit const& set : d->parameterSets) {
        appendUnit(sets, set.data, set.size);
    }
    return sets;
}

H264Encoder::Queued H264Encoder::encode(H264Picture picture)
{
    if (!picture.bgra || picture.width != d->width || picture.height != d->height ||
        picture.stride < picture.width * 4) {
        return Queued::Refused;
    }
    if (d->callerThread) {
        {
            std::lock_guard<std::mutex> guard(d->lock);
            if (!d->opened || d->stopping || d->flushed) {
                return Queued::Refused;
            }
            if (d->keyFrameRule) {
                picture.forceKeyFrame = d->decideKeyFrame(picture.timestampMs) || picture.forceKeyFrame;
            }
            d->coding = true;
        }
        // Coded here, outside the lock; the handlers run before this returns.
        d->encodeOne(picture);
        std::lock_guard<std::mutex> guard(d->lock);
        d->coding = false;
        return Queued::Accepted;
    }
    Queued queued = Queued::Accepted;
    H264Picture dropped;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        if (!d->opened || d->stopping || d->flushed) {
            return Queued::Refused;
        }
        // Decided for every picture handed in, also one dropped below, so that the rule counts what the caller
        // handed in; a dropped key frame moves on with the heir.
        if (d->keyFrameRule) {
            picture.forceKeyFrame = d->decideKeyFrame(picture.timestampMs) || picture.forceKeyFrame;
        }
        if (int(d->waiting.size()) >= maximalWaitingFrames) {
            // The picture stays current rather than late; a key frame asked of the dropped one moves on.
            picture.forceKeyFrame = picture.forceKeyFrame || d->waiting.front().forceKeyFrame;
            dropped = std::move(d->waiting.front());
            d->waiting.pop_front();
            queued = Queued::DroppedOldest;
        }
        d->waiting.push_back(std::move(picture));
    }
    d->wake.notify_one();
    // The dropped picture's pixels are let go here, outside the lock.
    return queued;
}

bool H264Encoder::flush()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        if (!d->opened || d->stopping || d->flushed) {
            return false;
        }
        d->flushed = true;
    }
    if (!d->callerThread) {
        // The encoder's thread codes the pictures still waiting, then drains the encoder and ends.
        d->wake.notify_all();
        d->thread.join();
        std::lock_guard<std::mutex> guard(d->lock);
        return d->flushSucceeded;
    }
    return d->finish();
}

bool H264Encoder::Impl::finish()
{
    int const status = avcodec_send_frame(context.get(), nullptr);
    if (status < 0 && status != AVERROR_EOF) {
        callHandler([&] { failure(H264Failure::Encode); });
        return false;
    }
    return drain();
}

int H264Encoder::pendingFrames() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return int(d->waiting.size()) + (d->coding ? 1 : 0);
}

std::string H264Encoder::errorText(int status)
{
    return platform::av::ffmpeg::errorText(status);
}

void H264Encoder::Impl::run()
{
    pthread_setname_np(pthread_self(), "H264 encoder");
    for (;;) {
        H264Picture picture;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return stopping || flushed || !waiting.empty(); });
            if (stopping) {
                return;
            }
            if (waiting.empty()) {
                // Flushed, and every picture handed in is coded: what the encoder still holds comes out now.
                guard.unlock();
                bool const succeeded = finish();
                guard.lock();
                flushSucceeded = succeeded;
                return;
            }
            picture = std::move(waiting.front());
            waiting.pop_front();
            coding = true;
        }
        encodeOne(picture);
        std::lock_guard<std::mutex> guard(lock);
        coding = false;
    }
}

bool H264Encoder::Impl::decideKeyFrame(std::int64_t timestampMs)
{
    ++framesSinceForcedKeyFrame;
    bool force = false;
    if (hadFrame) {
        // The picture after this one is expected as far ahead as this one came after the last: if that one would
        // be too far from the last key frame, this one is made the key frame.
        std::int64_t const next = timestampMs + (timestampMs - lastFrameTimeMs);
        force = next - lastKeyFrameTimeMs >= keyFrameDistanceMs;
    }
    if (!force && framesSinceForcedKeyFrame >= int(2 * frameRate)) {
        force = true;
    }
    hadFrame = true;
    lastFrameTimeMs = timestampMs;
    if (force) {
        framesSinceForcedKeyFrame = 0;
        lastKeyFrameTimeMs = std::max(lastKeyFrameTimeMs, timestampMs);
    }
    return force;
}

bool H264Encoder::Impl::encodeOne(H264Picture& picture)
{
    int status = av_frame_make_writable(frame.get());
    if (status >= 0) {
        status = libyuv::ARGBToI420(picture.bgra, picture.stride, frame->data[0], frame->linesize[0], frame->data[1],
                                    frame->linesize[1], frame->data[2], frame->linesize[2], width, height) == 0
                     ? 0
                     : AVERROR(EINVAL);
    }
    // The pixels are copied now; their owner may have them back.
    picture.owner.reset();
    picture.bgra = nullptr;
    if (status < 0) {
        callHandler([&] { failure(H264Failure::Encode); });
        return false;
    }
    // On a millisecond clock a picture is coded at its own time, kept just past the one before.
    frame->pts = millisecondTimeBase ? std::max(picture.timestampMs, nextPts) : nextPts;
    nextPts = frame->pts + 1;
    frame->pict_type = picture.forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    times.emplace_back(frame->pts, picture.timestampMs);
    status = avcodec_send_frame(context.get(), frame.get());
    if (status < 0) {
        times.pop_back();
        callHandler([&] { failure(H264Failure::Encode); });
        return false;
    }
    return drain();
}

bool H264Encoder::Impl::drain()
{
    for (;;) {
        int const status = avcodec_receive_packet(context.get(), packet.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
            return true;
        }
        if (status < 0) {
            callHandler([&] { failure(H264Failure::Output); });
            return false;
        }
        deliver(*packet);
        av_packet_unref(packet.get());
    }
}

void H264Encoder::Impl::deliver(AVPacket const& encoded)
{
    std::int64_t timestamp = 0;
    while (!times.empty() && times.front().first < encoded.pts) {
        times.pop_front();
    }
    if (!times.empty() && times.front().first == encoded.pts) {
        timestamp = times.front().second;
        times.pop_front();
    }
    std::vector<NalUnit> const units = splitAnnexB(encoded.data, std::size_t(encoded.size));
    bool const key = std::any_of(units.begin(), units.end(), [](NalUnit const& unit) { return unit.type() == nalIdr; });
    if (key) {
        // The encoder's own key frames (its interval, its first picture) count for the rule as well.
        std::lock_guard<std::mutex> guard(lock);
        lastKeyFrameTimeMs = std::max(lastKeyFrameTimeMs, timestamp);
    }
    H264AccessUnit unit;
    unit.timestampMs = timestamp;
    unit.keyFrame = key;
    unit.annexB.reserve(std::size_t(encoded.size) + 64);
    if (key && parameterSetsInKeyFrames) {
        for (NalUnit const& set : parameterSets) {
            appendUnit(unit.annexB, set.data, set.size);
        }
    }
    for (NalUnit const& nal : units) {
        // Parameter sets come from the extra data only, so a key frame never carries two copies.
        if (nal.type() != nalSequenceParameterSet && nal.type() != nalPictureParameterSet) {
            appendUnit(unit.annexB, nal.data, nal.size);
        }
    }
    callHandler([&] { output(std::move(unit)); });
}

} // namespace platform::codec
