#include "platform/av/audio_file_decoder.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace platform::av {

namespace {

// A stream that gives nothing but broken packets this many times in a row is not worth reading on.
constexpr int maxConsecutiveDecodeFailures = 32;

AVRational const microseconds{1, 1000000};

// A difference between a frame's stamp and the end of the frame before that is taken as a gap in the stream.
constexpr std::int64_t gapUs = 200000;

struct FormatCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// Opens a local file and nothing else: the "file:" prefix keeps names such as "http://..." or "concat:..." from
// being taken as addresses, and the white list keeps playlists inside the file from opening other protocols.
int openLocal(std::string const& path, FormatPtr& format)
{
    ffmpeg::routeLog();
    if (path.empty()) {
        return audio_error::noPath;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    std::string const url = "file:" + path;
    int const result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        return result == AVERROR(ENOMEM) ? audio_error::outOfMemory : audio_error::cannotOpen;
    }
    format.reset(context);
    return audio_error::none;
}

std::int64_t containerDurationMicroseconds(AVFormatContext const* format, AVStream const* stream)
{
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        return av_rescale_q(format->duration, AV_TIME_BASE_Q, microseconds);
    }
    if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return av_rescale_q(stream->duration, stream->time_base, microseconds);
    }
    return 0;
}

std::uint32_t toMilliseconds(std::int64_t us)
{
    if (us <= 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min<std::int64_t>(us / 1000, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

int mediaErrorFromDecoderError(int code)
{
    if (code >= 0) {
        return audio_error::none;
    }
    if (code == AVERROR(ENOMEM)) {
        return audio_error::outOfMemory;
    }
    if (code == AVERROR(ENOENT) || code == AVERROR(EACCES) || code == AVERROR(EISDIR) ||
        code == AVERROR_PROTOCOL_NOT_FOUND || code == AVERROR_DEMUXER_NOT_FOUND) {
        return audio_error::cannotOpen;
    }
    if (code == AVERROR_DECODER_NOT_FOUND || code == AVERROR_STREAM_NOT_FOUND) {
        return audio_error::noAudioTrack;
    }
    if (code == AVERROR_INVALIDDATA || code == AVERROR_BUG || code == AVERROR_BUG2) {
        return audio_error::decodeFailed;
    }
    if (code == AVERROR(EIO) || code == AVERROR_EOF) {
        return audio_error::fileFailedToParse;
    }
    return audio_error::unknown;
}

struct AudioFileDecoder::Impl
{
    int error = audio_error::none;
    // The file opened and its stream can be decoded; stays set when reading fails later.
    bool opened = false;
    FormatPtr format;
    ffmpeg::CodecContextPtr codec;
    ffmpeg::FramePtr frame;
    ffmpeg::PacketPtr packet;
    ffmpeg::S16Converter sound16;
    AVStream* stream = nullptr;
    std::int64_t duration = 0;
    std::int64_t startTime = 0; // stream time base

    bool draining = false;
    bool ended = false;
    int consecutiveFailures = 0;
    int failures = 0;
    bool decodedAny = false;
    // Frames that begin before this time are cut to it, after a seek (microseconds; -1 for none).
    std::int64_t trimUntil = -1;
    // Where the next block starts.
    std::int64_t nextTime = 0;
    // The next frame's time comes from its stamp.
    bool placeNext = true;

    void open(std::string const& path);
    bool decodeFrame();
    bool deliver(AudioBlock& block);
    bool fail(int code)
    {
        error = code;
        return false;
    }
};

void AudioFileDecoder::Impl::open(std::string const& path)
{
    error = openLocal(path, format);
    if (error != audio_error::none) {
        return;
    }
    int result = avformat_find_stream_info(format.get(), nullptr);
    if (result < 0) {
        error = result == AVERROR(ENOMEM) ? audio_error::outOfMemory : audio_error::cannotOpen;
        return;
    }
    for (unsigned int i = 0; i < format->nb_streams; ++i) {
        AVStream* candidate = format->streams[i];
        if (!stream && candidate->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream = candidate;
        } else {
            candidate->discard = AVDISCARD_ALL;
        }
    }
    if (!stream) {
        error = audio_error::noAudioTrack;
        return;
    }
    AVCodec const* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = audio_error::noAudioTrack;
        return;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!codec || !frame || !packet) {
        error = audio_error::outOfMemory;
        return;
    }
    result = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (result >= 0) {
        codec->pkt_timebase = stream->time_base;
        result = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (result < 0) {
        error = result == AVERROR(ENOMEM) ? audio_error::outOfMemory : audio_error::noAudioTrack;
        return;
    }
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) {
        error = audio_error::noAudioTrack;
        return;
    }
    startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    duration = containerDurationMicroseconds(format.get(), stream);
    opened = true;
}

// One more decoded frame in `frame`; false at the end or on a failure.
bool AudioFileDecoder::Impl::decodeFrame()
{
    while (!ended) {
        int result = avcodec_receive_frame(codec.get(), frame.get());
        if (result == 0) {
            consecutiveFailures = 0;
            decodedAny = true;
            return true;
        }
        if (result == AVERROR_EOF) {
            ended = true;
            break;
        }
        if (result != AVERROR(EAGAIN)) {
            if (result == AVERROR(ENOMEM)) {
                return fail(audio_error::outOfMemory);
            }
            ++failures;
            if (++consecutiveFailures > maxConsecutiveDecodeFailures) {
                return fail(audio_error::decodeFailed);
            }
            continue;
        }
        if (draining) {
            // The decoder wants more after it was told there is none; nothing more will come.
            ended = true;
            break;
        }
        result = av_read_frame(format.get(), packet.get());
        if (result == AVERROR_EOF) {
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (result < 0) {
            if (result == AVERROR(ENOMEM)) {
                return fail(audio_error::outOfMemory);
            }
            // A read error in the middle of a file ends it as the demuxer got it, like a file cut short.
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index != stream->index) {
            av_packet_unref(packet.get());
            continue;
        }
        result = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        if (result < 0 && result != AVERROR(EAGAIN)) {
            if (result == AVERROR(ENOMEM)) {
                return fail(audio_error::outOfMemory);
            }
            ++failures;
            if (++consecutiveFailures > maxConsecutiveDecodeFailures) {
                return fail(audio_error::decodeFailed);
            }
        }
    }
    // A file that was all broken packets is not an empty track.
    if (!decodedAny && failures > 0) {
        return fail(audio_error::decodeFailed);
    }
    return false;
}

bool AudioFileDecoder::Impl::deliver(AudioBlock& block)
{
    AVFrame* const f = frame.get();
    int const rate = f->sample_rate > 0 ? f->sample_rate : codec->sample_rate;
    int const channels = f->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0 || f->nb_samples <= 0) {
        return false;
    }

    // Frames follow each other without gaps, so the time runs on by the frames delivered. The demuxer's stamp
    // places the first frame after opening or a seek, and a real gap in the stream; smaller differences are its
    // estimates inside a page or packet (Ogg guesses the lengths of short Vorbis blocks) and are not followed.
    std::int64_t time = nextTime;
    std::int64_t const pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
        std::int64_t const stamped = av_rescale_q(pts - startTime, stream->time_base, microseconds);
        if (placeNext || trimUntil >= 0 || std::abs(stamped - nextTime) > gapUs) {
            time = stamped;
        }
    }
    time = std::max<std::int64_t>(time, 0);
    std::int64_t const length = av_rescale(f->nb_samples, 1000000, rate);

    int skip = 0;
    if (trimUntil >= 0) {
        if (time + length <= trimUntil) {
            return false;
        }
        if (time < trimUntil) {
            skip = static_cast<int>(std::min<std::int64_t>(av_rescale(trimUntil - time, rate, 1000000), f->nb_samples));
            time = trimUntil;
        }
        trimUntil = -1;
    }
    int const count = f->nb_samples - skip;
    if (count <= 0) {
        return false;
    }

    if (!sound16.prepare(f, rate)) {
        fail(audio_error::decodeFailed);
        return false;
    }
    int const converted = sound16.convert(f, block.samples);
    if (converted < 0) {
        fail(audio_error::decodeFailed);
        return false;
    }
    int const kept = std::max(0, converted - skip);
    if (skip > 0 && kept > 0) {
        std::copy(block.samples.begin() + std::ptrdiff_t(skip) * channels,
                  block.samples.begin() + std::ptrdiff_t(converted) * channels, block.samples.begin());
    }
    block.frameCount = static_cast<std::uint32_t>(kept);
    block.channels = static_cast<std::uint32_t>(channels);
    block.sampleRate = static_cast<std::uint32_t>(rate);
    block.timeMicroseconds = time;
    nextTime = time + av_rescale(kept, 1000000, rate);
    placeNext = false;
    return kept > 0;
}

AudioFileDecoder::AudioFileDecoder(std::string const& path) : d(std::make_unique<Impl>())
{
    d->open(path);
}

AudioFileDecoder::~AudioFileDecoder() = default;

int AudioFileDecoder::error() const
{
    return d->error;
}

std::int64_t AudioFileDecoder::durationMicroseconds() const
{
    return d->opened ? d->duration : 0;
}

std::uint32_t AudioFileDecoder::durationMs() const
{
    return toMilliseconds(durationMicroseconds());
}

std::string AudioFileDecoder::title() const
{
    if (!d->format) {
        return {};
    }
    AVDictionaryEntry const* entry = av_dict_get(d->format->metadata, "title", nullptr, 0);
    if (!entry && d->stream) {
        entry = av_dict_get(d->stream->metadata, "title", nullptr, 0);
    }
    return entry && entry->value ? std::string(entry->value) : std::string();
}

std::uint32_t AudioFileDecoder::sampleRate() const
{
    return d->opened ? static_cast<std::uint32_t>(d->codec->sample_rate) : 0;
}

std::uint32_t AudioFileDecoder::channels() const
{
    return d->opened ? static_cast<std::uint32_t>(d->codec->ch_layout.nb_channels) : 0;
}

bool AudioFileDecoder::seek(std::uint32_t ms)
{
    if (d->error != audio_error::none) {
        return false;
    }
    std::int64_t const target = std::int64_t(ms) * 1000;
    std::int64_t const timestamp = av_rescale_q(target, microseconds, d->stream->time_base) + d->startTime;
    if (av_seek_frame(d->format.get(), d->stream->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(d->format.get(), d->stream->index, d->startTime, AVSEEK_FLAG_BACKWARD) < 0) {
        // Not even back to the start: a stream that can only be read once from the beginning.
        return false;
    }
    // Where the demuxer could not land exactly, decoding runs on from before the target and the frames before it
    // are cut away.
    avcodec_flush_buffers(d->codec.get());
    d->draining = false;
    d->ended = false;
    d->consecutiveFailures = 0;
    d->trimUntil = target;
    d->nextTime = target;
    d->placeNext = true;
    return true;
}

bool AudioFileDecoder::read(AudioBlock& block)
{
    if (d->error != audio_error::none) {
        return false;
    }
    while (d->decodeFrame()) {
        bool const delivered = d->deliver(block);
        av_frame_unref(d->frame.get());
        if (delivered) {
            return true;
        }
        if (d->error != audio_error::none) {
            return false;
        }
    }
    return false;
}

std::uint32_t mediaDurationMs(std::string const& path)
{
    FormatPtr format;
    if (openLocal(path, format) != audio_error::none) {
        return 0;
    }
    if (format->duration == AV_NOPTS_VALUE || format->duration <= 0) {
        // Containers without a header that tells the length (raw streams) are measured from their packets.
        if (avformat_find_stream_info(format.get(), nullptr) < 0) {
            return 0;
        }
    }
    return toMilliseconds(containerDurationMicroseconds(format.get(), nullptr));
}

} // namespace platform::av
