#include "platform/av/movie_writer.h"

#include "platform/av/ffmpeg_support.h"
#include "platform/codec/aac_encoder.h"
#include "platform/codec/h264_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::av {

namespace {

AVRational const milliseconds{1, 1000};
// The players' usual rate; only the encoder's rate control reads it, the frames carry their own times.
constexpr unsigned int nominalFrameRate = 30;
constexpr unsigned int keyFrameInterval = 30;
// Sound is handed to the AAC encoder in pieces well under the second it keeps waiting.
constexpr std::uint32_t audioPieceFrames = 16384;
// A fragment is written at the latest after this much picture, so a crash costs about this much and the encoder's
// few frames of delay, whatever the key frames do.
constexpr char const* maxFragmentMicroseconds = "250000";
constexpr int ioBufferSize = 64 * 1024;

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

bool setExtradata(AVCodecParameters* parameters, std::vector<std::uint8_t> const& bytes)
{
    if (bytes.empty()) {
        return false;
    }
    parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) {
        return false;
    }
    std::memcpy(parameters->extradata, bytes.data(), bytes.size());
    parameters->extradata_size = static_cast<int>(bytes.size());
    return true;
}

// The writer's sound quality (0.1 to 2) on the encoder's scale.
unsigned int vbrQualityOf(double quality)
{
    double const scaled = (quality - 0.1) / 1.9 * double(platform::codec::AacEncoder::maximalVbrQuality);
    return static_cast<unsigned int>(
        std::lround(std::clamp(scaled, 0.0, double(platform::codec::AacEncoder::maximalVbrQuality))));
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

    // Both code on this writer's thread, inside its calls: what they give out is written before the call returns.
    std::unique_ptr<platform::codec::H264Encoder> video;
    std::unique_ptr<platform::codec::AacEncoder> audio;
    AVRational audioTimeBase{1, 1};
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    PacketPtr packet;
    // The last encoded picture, until the next one tells how long it lasts.
    PacketPtr heldVideo;

    std::int64_t lastVideoMs = -1;
    // The AAC encoder puts its priming samples ahead of the first sound, which players play as they are: the
    // pictures go that much later, so that they meet the sound they were recorded with.
    std::int64_t videoDelayMs = 0;
    std::uint64_t audioFramesTaken = 0;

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
    void writeVideoUnit(platform::codec::H264AccessUnit&& unit);
    void writeAudioPacket(platform::codec::AacPacket const& encoded);
    bool writeHeldVideo(std::int64_t duration);
    bool write(AVRational timeBase, AVStream* stream, AVPacket* encoded);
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
    video = std::make_unique<platform::codec::H264Encoder>(
        [this](platform::codec::H264AccessUnit&& unit) { writeVideoUnit(std::move(unit)); },
        [this](platform::codec::H264Failure) { fail(Status::Failed, "encoding failed"); });
    platform::codec::H264Settings h264;
    h264.width = settings.width;
    h264.height = settings.height;
    h264.bitRate = static_cast<unsigned int>(
        std::min<std::int64_t>(settings.videoBitRate, std::numeric_limits<unsigned int>::max()));
    h264.frameRate = nominalFrameRate;
    // A frame is in the file as soon as it is encoded; the muxer's clock is the frames' own milliseconds; the
    // movie's header holds the parameter sets.
    h264.callerThread = true;
    h264.millisecondTimeBase = true;
    h264.keyFrameInterval = keyFrameInterval;
    h264.parameterSetsInKeyFrames = false;
    platform::codec::H264OpenResult const opened = video->open("libx264", h264);
    if (opened.outcome == platform::codec::H264OpenResult::EncoderNotFound) {
        fail(Status::Failed, "no H.264 encoder");
        return false;
    }
    if (opened.outcome != platform::codec::H264OpenResult::Opened) {
        fail(Status::Failed,
             "cannot open the H.264 encoder: " + platform::codec::H264Encoder::errorText(opened.status));
        return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    if (!videoStream) {
        return false;
    }
    AVCodecParameters* const parameters = videoStream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_H264;
    parameters->format = AV_PIX_FMT_YUV420P;
    parameters->width = settings.width;
    parameters->height = settings.height;
    parameters->bit_rate = settings.videoBitRate;
    // The encoder converts with libyuv's BT.601 matrix in video range, and says so in the stream; the container says
    // the same. The pictures are sRGB, whose primaries and transfer are BT.709's.
    parameters->color_primaries = AVCOL_PRI_BT709;
    parameters->color_trc = AVCOL_TRC_BT709;
    parameters->color_space = AVCOL_SPC_SMPTE170M;
    parameters->color_range = AVCOL_RANGE_MPEG;
    if (!setExtradata(parameters, video->parameterSets())) {
        fail(Status::Failed, "the H.264 encoder gave no parameter sets");
        return false;
    }
    videoStream->time_base = milliseconds;
    return true;
}

bool MovieWriter::Impl::openAudio()
{
    audio = std::make_unique<platform::codec::AacEncoder>();
    platform::codec::AacSettings aac;
    if (settings.audioQuality > 0.0) {
        aac.rateControl = platform::codec::AacRateControl::Variable;
        aac.vbrQuality = vbrQualityOf(settings.audioQuality);
    } else {
        aac.rateControl = platform::codec::AacRateControl::Constant;
        aac.bitRate = static_cast<unsigned int>(
            std::min<std::int64_t>(std::max<std::int64_t>(settings.audioBitRate, 0), std::numeric_limits<int>::max()));
    }
    aac.sampleRate = static_cast<unsigned int>(settings.sampleRate);
    aac.channels = static_cast<unsigned int>(settings.channels);
    // The movie's sound starts with the codec's priming alone; its last packets come from flush().
    aac.primeWithSilence = false;
    platform::codec::AacOpenResult const opened = audio->open(aac);
    if (opened.formatStatus != 0) {
        fail(Status::Failed, "no AAC encoder");
        return false;
    }
    if (!opened.opened()) {
        fail(Status::Failed,
             "cannot open the AAC encoder: " + platform::codec::AacEncoder::errorText(opened.createStatus));
        return false;
    }
    audioStream = avformat_new_stream(format, nullptr);
    if (!audioStream) {
        return false;
    }
    AVCodecParameters* const parameters = audioStream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_AAC;
    parameters->format = AV_SAMPLE_FMT_FLTP;
    parameters->sample_rate = settings.sampleRate;
    av_channel_layout_default(&parameters->ch_layout, settings.channels);
    parameters->bit_rate = audio->bitRate();
    parameters->profile = FF_PROFILE_AAC_LOW;
    parameters->frame_size = static_cast<int>(platform::codec::AacEncoder::framesPerPacket);
    parameters->initial_padding = static_cast<int>(audio->primingFrames());
    if (!setExtradata(parameters, audio->audioSpecificConfig())) {
        fail(Status::Failed, "the AAC encoder gave no configuration");
        return false;
    }
    audioTimeBase = AVRational{1, settings.sampleRate};
    audioStream->time_base = audioTimeBase;
    videoDelayMs =
        (static_cast<std::int64_t>(audio->primingFrames()) * 1000 + settings.sampleRate / 2) / settings.sampleRate;
    return true;
}

void MovieWriter::Impl::writeVideoUnit(platform::codec::H264AccessUnit&& unit)
{
    if (status != Status::Ok) {
        return;
    }
    if (av_new_packet(packet.get(), static_cast<int>(unit.annexB.size())) < 0) {
        fail(Status::Failed, "out of memory");
        return;
    }
    std::memcpy(packet->data, unit.annexB.data(), unit.annexB.size());
    // No reordering: decode order is presentation order.
    packet->pts = unit.timestampMs;
    packet->dts = unit.timestampMs;
    if (unit.keyFrame) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    // A picture is written once the next one is there: its length is the time to the next, which the muxer
    // takes as the length of a fragment's last picture. A nominal length there would make the next fragment
    // start before that picture ends when pictures come closer together than the frame rate.
    if (heldVideo->data && !writeHeldVideo(packet->dts - heldVideo->dts)) {
        av_packet_unref(packet.get());
        return;
    }
    av_packet_move_ref(heldVideo.get(), packet.get());
}

void MovieWriter::Impl::writeAudioPacket(platform::codec::AacPacket const& encoded)
{
    if (status != Status::Ok) {
        return;
    }
    if (av_new_packet(packet.get(), static_cast<int>(encoded.size)) < 0) {
        fail(Status::Failed, "out of memory");
        return;
    }
    std::memcpy(packet->data, encoded.data, encoded.size);
    packet->pts = encoded.position;
    packet->dts = encoded.position;
    packet->duration = encoded.frames;
    packet->flags |= AV_PKT_FLAG_KEY;
    write(audioTimeBase, audioStream, packet.get());
}

bool MovieWriter::Impl::writeHeldVideo(std::int64_t duration)
{
    heldVideo->duration = std::max<std::int64_t>(duration, 1);
    return write(milliseconds, videoStream, heldVideo.get());
}

bool MovieWriter::Impl::write(AVRational timeBase, AVStream* stream, AVPacket* encoded)
{
    av_packet_rescale_ts(encoded, timeBase, stream->time_base);
    encoded->stream_index = stream->index;
    int const result = av_interleaved_write_frame(format, encoded);
    av_packet_unref(encoded);
    if (result < 0 || io->error < 0) {
        failWriting("writing failed", result < 0 ? result : io->error);
        return false;
    }
    return flushWhole("writing failed");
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
    timeMs = std::max(timeMs, d->lastVideoMs + 1);
    d->lastVideoMs = timeMs;
    platform::codec::H264Picture picture;
    picture.bgra = bgra;
    picture.stride = stride;
    picture.width = d->settings.width;
    picture.height = d->settings.height;
    picture.timestampMs = timeMs + d->videoDelayMs;
    // Coded, and what comes out written, before this returns: the pixels need not outlive the call.
    if (d->video->encode(std::move(picture)) == platform::codec::H264Encoder::Queued::Refused) {
        d->fail(Status::Failed, "the frame was refused");
    }
    return d->status == Status::Ok;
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
    d->audioFramesTaken += frames;
    auto const handler = [this](platform::codec::AacPacket const& encoded) { d->writeAudioPacket(encoded); };
    std::size_t const channels = static_cast<std::size_t>(d->settings.channels);
    for (std::uint32_t done = 0; done < frames && d->status == Status::Ok;) {
        std::uint32_t const piece = std::min(frames - done, audioPieceFrames);
        // The encoder's own times are not used: the sound lies where its count of samples puts it.
        int const result =
            d->audio->encodeForContainer(samples + static_cast<std::size_t>(done) * channels, piece, 0, handler);
        if (result != 0) {
            d->fail(Status::Failed, "encoding failed: " + platform::codec::AacEncoder::errorText(result));
        }
        done += piece;
    }
    return d->status == Status::Ok;
}

bool MovieWriter::finish()
{
    if (d->finished) {
        return d->status == Status::Ok;
    }
    d->finished = true;
    bool ok = d->status == Status::Ok;
    if (ok && d->audio) {
        int const result =
            d->audio->flush([this](platform::codec::AacPacket const& encoded) { d->writeAudioPacket(encoded); });
        if (result != 0) {
            d->fail(Status::Failed, "encoding failed: " + platform::codec::AacEncoder::errorText(result));
        }
        ok = d->status == Status::Ok;
    }
    if (ok) {
        ok = d->video->flush() && d->status == Status::Ok;
    }
    // The last picture lasts a nominal frame.
    if (ok && d->heldVideo->data) {
        ok = d->writeHeldVideo(av_rescale_q(1, AVRational{1, int(nominalFrameRate)}, milliseconds));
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
