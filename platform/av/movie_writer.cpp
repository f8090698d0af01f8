#include "platform/av/movie_writer.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include <libyuv/convert.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::av {

namespace {

AVRational const milliseconds{1, 1000};
// The players' usual rate; only the encoder's rate control reads it, the frames carry their own times.
AVRational const nominalFrameRate{30, 1};
constexpr int keyFrameInterval = 30;
// A fragment is written at the latest after this much picture, so a crash costs about this much and the encoder's
// few frames of delay, whatever the key frames do.
constexpr char const* maxFragmentMicroseconds = "250000";
constexpr int ioBufferSize = 64 * 1024;

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

// The file is written through our own descriptor, opened with O_EXCL: a file that appears at the path between any
// check and the creation is never truncated or replaced. The sink keeps the position and the end of what was
// written, and the errno of a failed call, which FFmpeg's own error value would only pass on as a number.
struct FileSink
{
    int fd = -1;
    std::int64_t position = 0;
    std::int64_t end = 0;
    int error = 0;
};

int writeToFile(void* opaque, std::uint8_t* data, int size)
{
    auto* const sink = static_cast<FileSink*>(opaque);
    int left = size;
    while (left > 0) {
        ssize_t const written = ::write(sink->fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            sink->error = errno;
            return AVERROR(sink->error);
        }
        data += written;
        left -= static_cast<int>(written);
        sink->position += written;
        sink->end = std::max(sink->end, sink->position);
    }
    return size;
}

std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence)
{
    auto* const sink = static_cast<FileSink*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat info;
        if (::fstat(sink->fd, &info) != 0) {
            sink->error = errno;
            return AVERROR(sink->error);
        }
        return static_cast<std::int64_t>(info.st_size);
    }
    off_t const position = ::lseek(sink->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    if (position < 0) {
        sink->error = errno;
        return AVERROR(sink->error);
    }
    sink->position = static_cast<std::int64_t>(position);
    return sink->position;
}

// The errno inside one of FFmpeg's error values, 0 for its own codes (which are large tags).
int systemErrorOf(int averror)
{
    return averror < 0 && averror > -4096 ? -averror : 0;
}

} // namespace

struct MovieWriter::Impl
{
    std::string path;
    MovieSettings settings;
    Status status = Status::Ok;
    std::string errorText;
    int systemError = 0;
    bool finished = false;

    FileSink sink;
    bool createdFile = false;
    // The end of the movie's header and of its last whole fragment: everything the muxer handed over before the
    // last successful write is in the file, and the muxer hands over only whole fragments.
    std::int64_t headerEnd = 0;
    std::int64_t wholeEnd = 0;
    std::uint8_t* ioBuffer = nullptr;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    bool headerWritten = false;

    CodecContextPtr video;
    CodecContextPtr audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    FramePtr videoFrame;
    FramePtr audioFrame;
    PacketPtr packet;
    // The last encoded picture, until the next one tells how long it lasts.
    PacketPtr heldVideo;

    std::int64_t lastVideoMs = -1;
    // The AAC encoder puts its priming samples ahead of the first sound, which players play as they are: the
    // pictures go that much later, so that they meet the sound they were recorded with.
    std::int64_t videoDelayMs = 0;
    // Interleaved samples waiting for a whole encoder frame.
    std::vector<float> pendingAudio;
    std::uint64_t audioFramesTaken = 0;
    std::int64_t audioFramesEncoded = 0;

    void fail(Status s, std::string text, int code = 0)
    {
        if (status == Status::Ok) {
            status = s;
            errorText = std::move(text);
            systemError = code;
        }
    }
    // A failure of writing into the file, with the errno that the sink saw or, failing that, FFmpeg's.
    void failWriting(std::string const& what, int averror)
    {
        int const code = sink.error != 0 ? sink.error : systemErrorOf(averror);
        fail(Status::Failed, what + ": " + ffmpeg::errorText(code != 0 ? AVERROR(code) : averror), code);
    }
    // Everything handed to the file so far is written; it ends at a whole fragment.
    bool flushWhole(std::string const& what);

    bool open();
    bool openVideo();
    bool openAudio();
    bool drain(AVCodecContext* codec, AVStream* stream);
    bool writeHeldVideo(std::int64_t duration);
    bool write(AVCodecContext* codec, AVStream* stream, AVPacket* encoded);
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool encodeAudioFrames(bool last);
    void cutToWholeFragments();
    void close();
};

bool MovieWriter::Impl::flushWhole(std::string const& what)
{
    avio_flush(io);
    if (io->error < 0) {
        failWriting(what, io->error);
        return false;
    }
    wholeEnd = sink.end;
    return true;
}

bool MovieWriter::Impl::open()
{
    if (path.empty()) {
        fail(Status::BadPath, "empty path");
        return false;
    }
    if (settings.width <= 0 || settings.height <= 0 || settings.videoBitRate <= 0 ||
        (settings.audio && (settings.sampleRate <= 0 || settings.channels <= 0))) {
        fail(Status::Failed, "invalid settings");
        return false;
    }
    sink.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (sink.fd < 0) {
        int const code = errno;
        if (code == EEXIST) {
            fail(Status::FileExists, "file already exists", code);
        } else if (code == ENAMETOOLONG || code == ENOENT || code == ENOTDIR || code == EISDIR) {
            fail(Status::BadPath, std::strerror(code), code);
        } else {
            fail(Status::Failed, std::strerror(code), code);
        }
        return false;
    }
    createdFile = true;

    int result = avformat_alloc_output_context2(&format, nullptr, "mov", nullptr);
    if (result < 0 || !format) {
        fail(Status::Failed, "no mov muxer: " + ffmpeg::errorText(result));
        return false;
    }
    ioBuffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
    io = ioBuffer ? avio_alloc_context(ioBuffer, ioBufferSize, 1, &sink, nullptr, writeToFile, seekInFile) : nullptr;
    if (!io) {
        fail(Status::Failed, "out of memory");
        return false;
    }
    ioBuffer = nullptr; // the context owns it now
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;

    packet.reset(av_packet_alloc());
    heldVideo.reset(av_packet_alloc());
    if (!packet || !heldVideo || !openVideo() || (settings.audio && !openAudio())) {
        fail(Status::Failed, "out of memory");
        return false;
    }

    // The muxer hands nothing on until every track has a packet, by default for up to 10 s: a movie whose sound
    // does not come would keep that much picture in memory only, lost in a crash. It waits as long as a fragment
    // lasts at most.
    format->max_interleave_delta = std::atoll(maxFragmentMicroseconds);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", maxFragmentMicroseconds, 0);
    result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0) {
        failWriting("cannot write the movie header", result);
        return false;
    }
    headerWritten = true;
    if (!flushWhole("cannot write the movie header")) {
        return false;
    }
    headerEnd = wholeEnd;
    return true;
}

bool MovieWriter::Impl::openVideo()
{
    AVCodec const* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        fail(Status::Failed, "no H.264 encoder");
        return false;
    }
    ffmpeg::routeLog();
    video.reset(avcodec_alloc_context3(codec));
    if (!video) {
        return false;
    }
    video->width = settings.width;
    video->height = settings.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = milliseconds;
    video->framerate = nominalFrameRate;
    video->bit_rate = settings.videoBitRate;
    video->gop_size = keyFrameInterval;
    // No reordering: a frame is in the file as soon as it is encoded, and decode order is presentation order.
    video->max_b_frames = 0;
    // Frame threads each hold a frame back; a few are plenty at the sizes the engine composes.
    video->thread_count = 4;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(video->priv_data, "preset", "veryfast", 0);
    av_opt_set(video->priv_data, "profile", "high", 0);
    // A short look-ahead keeps the encoder's delay, and so what a crash can cost, to a few frames.
    av_opt_set(video->priv_data, "x264-params", "rc-lookahead=10:sync-lookahead=0:log=-1", 0);
    int const result = avcodec_open2(video.get(), codec, nullptr);
    if (result < 0) {
        fail(Status::Failed, "cannot open the H.264 encoder: " + ffmpeg::errorText(result));
        return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    if (!videoStream || avcodec_parameters_from_context(videoStream->codecpar, video.get()) < 0) {
        return false;
    }
    videoStream->time_base = milliseconds;
    videoFrame.reset(av_frame_alloc());
    if (!videoFrame) {
        return false;
    }
    videoFrame->format = video->pix_fmt;
    videoFrame->width = video->width;
    videoFrame->height = video->height;
    if (av_frame_get_buffer(videoFrame.get(), 0) < 0) {
        return false;
    }
    return true;
}

bool MovieWriter::Impl::openAudio()
{
    AVCodec const* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        fail(Status::Failed, "no AAC encoder");
        return false;
    }
    audio.reset(avcodec_alloc_context3(codec));
    if (!audio) {
        return false;
    }
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = settings.sampleRate;
    av_channel_layout_default(&audio->ch_layout, settings.channels);
    audio->time_base = AVRational{1, settings.sampleRate};
    audio->profile = FF_PROFILE_AAC_LOW;
    if (settings.audioQuality > 0.0) {
        audio->flags |= AV_CODEC_FLAG_QSCALE;
        audio->global_quality = static_cast<int>(settings.audioQuality * FF_QP2LAMBDA + 0.5);
    } else {
        audio->bit_rate = settings.audioBitRate;
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int const result = avcodec_open2(audio.get(), codec, nullptr);
    if (result < 0) {
        fail(Status::Failed, "cannot open the AAC encoder: " + ffmpeg::errorText(result));
        return false;
    }
    audioStream = avformat_new_stream(format, nullptr);
    if (!audioStream || avcodec_parameters_from_context(audioStream->codecpar, audio.get()) < 0) {
        return false;
    }
    audioStream->time_base = audio->time_base;
    videoDelayMs =
        (static_cast<std::int64_t>(audio->initial_padding) * 1000 + settings.sampleRate / 2) / settings.sampleRate;
    audioFrame.reset(av_frame_alloc());
    if (!audioFrame) {
        return false;
    }
    audioFrame->format = audio->sample_fmt;
    audioFrame->nb_samples = audio->frame_size;
    if (av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout) < 0 ||
        av_frame_get_buffer(audioFrame.get(), 0) < 0) {
        return false;
    }
    return true;
}

bool MovieWriter::Impl::drain(AVCodecContext* codec, AVStream* stream)
{
    for (;;) {
        int result = avcodec_receive_packet(codec, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            fail(Status::Failed, "encoding failed: " + ffmpeg::errorText(result));
            return false;
        }
        if (codec == audio.get()) {
            packet->pts += codec->initial_padding;
            packet->dts += codec->initial_padding;
            if (!write(codec, stream, packet.get())) {
                return false;
            }
            continue;
        }
        // A picture is written once the next one is there: its length is the time to the next, which the muxer
        // takes as the length of a fragment's last picture. A nominal length there would make the next fragment
        // start before that picture ends when pictures come closer together than the frame rate.
        if (heldVideo->data && !writeHeldVideo(packet->dts - heldVideo->dts)) {
            return false;
        }
        av_packet_move_ref(heldVideo.get(), packet.get());
    }
}

bool MovieWriter::Impl::writeHeldVideo(std::int64_t duration)
{
    heldVideo->duration = std::max<std::int64_t>(duration, 1);
    return write(video.get(), videoStream, heldVideo.get());
}

bool MovieWriter::Impl::write(AVCodecContext* codec, AVStream* stream, AVPacket* encoded)
{
    av_packet_rescale_ts(encoded, codec->time_base, stream->time_base);
    encoded->stream_index = stream->index;
    int const result = av_interleaved_write_frame(format, encoded);
    av_packet_unref(encoded);
    if (result < 0 || io->error < 0) {
        failWriting("writing failed", result < 0 ? result : io->error);
        return false;
    }
    return flushWhole("writing failed");
}

bool MovieWriter::Impl::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    int const result = avcodec_send_frame(codec, frame);
    if (result < 0 && !(frame == nullptr && result == AVERROR_EOF)) {
        fail(Status::Failed, "encoding failed: " + ffmpeg::errorText(result));
        return false;
    }
    return drain(codec, stream);
}

bool MovieWriter::Impl::encodeAudioFrames(bool last)
{
    int const channels = settings.channels;
    std::size_t const frameSize = static_cast<std::size_t>(audio->frame_size);
    std::size_t offset = 0;
    std::size_t const available = pendingAudio.size() / static_cast<std::size_t>(channels);
    while (available - offset >= frameSize || (last && available > offset)) {
        std::size_t const count = std::min(frameSize, available - offset);
        if (av_frame_make_writable(audioFrame.get()) < 0) {
            fail(Status::Failed, "out of memory");
            return false;
        }
        audioFrame->nb_samples = static_cast<int>(count);
        float const* source = pendingAudio.data() + offset * static_cast<std::size_t>(channels);
        for (int c = 0; c < channels; ++c) {
            float* plane = reinterpret_cast<float*>(audioFrame->data[c]);
            for (std::size_t i = 0; i < count; ++i) {
                plane[i] = source[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            }
        }
        audioFrame->pts = audioFramesEncoded;
        audioFramesEncoded += static_cast<std::int64_t>(count);
        offset += count;
        if (!encode(audio.get(), audioStream, audioFrame.get())) {
            return false;
        }
    }
    pendingAudio.erase(pendingAudio.begin(),
                       pendingAudio.begin() + static_cast<std::ptrdiff_t>(offset * static_cast<std::size_t>(channels)));
    return true;
}

// After a failure the file may end in part of a fragment, which players and decoders report as damage: the file
// goes back to the end of the last whole one. A file with no whole fragment holds no picture and is removed, and only
// while the path still names the file that this writer created.
void MovieWriter::Impl::cutToWholeFragments()
{
    if (status == Status::Ok || !createdFile || sink.fd < 0) {
        return;
    }
    if (!headerWritten || wholeEnd <= headerEnd) {
        struct stat open;
        struct stat named;
        if (::fstat(sink.fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino) {
            ::unlink(path.c_str());
        }
        return;
    }
    while (::ftruncate(sink.fd, static_cast<off_t>(wholeEnd)) != 0) {
        if (errno != EINTR) {
            errorText += std::string("; cannot cut the file back to its last whole fragment: ") + std::strerror(errno);
            return;
        }
    }
}

void MovieWriter::Impl::close()
{
    if (format) {
        avformat_free_context(format);
        format = nullptr;
    }
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    av_free(ioBuffer);
    ioBuffer = nullptr;
    // Only now: freeing the muxer writes nothing more, but what it did write must be cut too.
    cutToWholeFragments();
    if (sink.fd >= 0) {
        ::close(sink.fd);
        sink.fd = -1;
    }
}

MovieWriter::MovieWriter(std::string const& path, MovieSettings const& settings) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->settings = settings;
    if (!d->open()) {
        // A file that this writer created is removed again: it holds nothing playable.
        d->close();
        d->finished = true;
    }
}

MovieWriter::~MovieWriter()
{
    d->close();
}

MovieWriter::Status MovieWriter::status() const
{
    return d->status;
}

std::string const& MovieWriter::errorText() const
{
    return d->errorText;
}

int MovieWriter::systemError() const
{
    return d->systemError;
}

bool MovieWriter::writeVideo(std::uint8_t const* bgra, int stride, std::int64_t timeMs)
{
    if (d->status != Status::Ok || d->finished || !bgra) {
        return false;
    }
    if (av_frame_make_writable(d->videoFrame.get()) < 0) {
        d->fail(Status::Failed, "out of memory");
        return false;
    }
    AVFrame* frame = d->videoFrame.get();
    // libyuv's "ARGB" is the word order; in memory that is B, G, R, A.
    libyuv::ARGBToI420(bgra, stride, frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                       frame->data[2], frame->linesize[2], d->settings.width, d->settings.height);
    timeMs = std::max(timeMs, d->lastVideoMs + 1);
    d->lastVideoMs = timeMs;
    frame->pts = timeMs + d->videoDelayMs;
    return d->encode(d->video.get(), d->videoStream, frame);
}

bool MovieWriter::writeAudio(float const* samples, std::uint32_t frames)
{
    if (d->status != Status::Ok || d->finished || !d->audio) {
        return false;
    }
    if (frames == 0) {
        return true;
    }
    if (!samples) {
        return false;
    }
    d->pendingAudio.insert(d->pendingAudio.end(), samples,
                           samples + static_cast<std::size_t>(frames) * static_cast<std::size_t>(d->settings.channels));
    d->audioFramesTaken += frames;
    return d->encodeAudioFrames(false);
}

bool MovieWriter::finish()
{
    if (d->finished) {
        return d->status == Status::Ok;
    }
    d->finished = true;
    bool ok = d->status == Status::Ok;
    if (ok && d->audio) {
        ok = d->encodeAudioFrames(true) && d->encode(d->audio.get(), d->audioStream, nullptr);
    }
    if (ok) {
        ok = d->encode(d->video.get(), d->videoStream, nullptr);
    }
    // The last picture lasts a nominal frame.
    if (ok && d->heldVideo->data) {
        ok = d->writeHeldVideo(av_rescale_q(1, av_inv_q(nominalFrameRate), d->video->time_base));
    }
    if (ok && d->headerWritten) {
        int const result = av_write_trailer(d->format);
        avio_flush(d->io);
        if (result < 0 || d->io->error < 0) {
            d->failWriting("cannot finish the movie", result < 0 ? result : d->io->error);
            ok = false;
        }
    }
    d->close();
    return ok;
}

std::uint64_t MovieWriter::audioFramesWritten() const
{
    return d->audioFramesTaken;
}

} // namespace platform::av
