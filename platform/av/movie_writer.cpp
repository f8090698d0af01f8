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
// check and the creation is never truncated or replaced.
int writeToFile(void* opaque, std::uint8_t* data, int size)
{
    int const fd = *static_cast<int*>(opaque);
    int left = size;
    while (left > 0) {
        ssize_t const written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return AVERROR(errno);
        }
        data += written;
        left -= static_cast<int>(written);
    }
    return size;
}

std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence)
{
    int const fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat info;
        return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    off_t const position = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
}

} // namespace

struct MovieWriter::Impl
{
    std::string path;
    MovieSettings settings;
    Status status = Status::Ok;
    std::string errorText;
    bool finished = false;

    int fd = -1;
    bool createdFile = false;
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

    void fail(Status s, std::string text)
    {
        if (status == Status::Ok) {
            status = s;
            errorText = std::move(text);
        }
    }

    bool open();
    bool openVideo();
    bool openAudio();
    bool drain(AVCodecContext* codec, AVStream* stream);
    bool writeHeldVideo(std::int64_t duration);
    bool write(AVCodecContext* codec, AVStream* stream, AVPacket* encoded);
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool encodeAudioFrames(bool last);
    void close();
};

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
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        int const code = errno;
        if (code == EEXIST) {
            fail(Status::FileExists, "file already exists");
        } else if (code == ENAMETOOLONG || code == ENOENT || code == ENOTDIR || code == EISDIR) {
            fail(Status::BadPath, std::strerror(code));
        } else {
            fail(Status::Failed, std::strerror(code));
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
    io = ioBuffer ? avio_alloc_context(ioBuffer, ioBufferSize, 1, &fd, nullptr, writeToFile, seekInFile) : nullptr;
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

    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", maxFragmentMicroseconds, 0);
    result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0) {
        fail(Status::Failed, "cannot write the movie header: " + ffmpeg::errorText(result));
        return false;
    }
    headerWritten = true;
    avio_flush(io);
    if (io->error < 0) {
        fail(Status::Failed, "cannot write the movie header: " + ffmpeg::errorText(io->error));
        return false;
    }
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
        fail(Status::Failed, "writing failed: " + ffmpeg::errorText(result < 0 ? result : io->error));
        return false;
    }
    return true;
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
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

MovieWriter::MovieWriter(std::string const& path, MovieSettings const& settings) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->settings = settings;
    if (!d->open()) {
        bool const remove = d->createdFile;
        d->close();
        // Only what this writer created itself, and only because it holds nothing playable.
        if (remove) {
            ::unlink(path.c_str());
        }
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
            d->fail(Status::Failed,
                    "cannot finish the movie: " + ffmpeg::errorText(result < 0 ? result : d->io->error));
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
