#include "platform/av/media_decoder.h"

#include "platform/av/ffmpeg_support.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/rotate.h>
#include <libyuv/rotate_argb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace platform::av {

namespace {

using platform::media::FourCC;
using platform::media::PixelBuffer;
using platform::media::SampleBuffer;
namespace pixel_format = platform::media::pixel_format;

AVRational const microseconds{1, 1000000};

// A stream that keeps failing is not worth reading on: broken packets this many times in a row, over this much of
// the stream's time, or far more of them whatever their times say. A few KiB of damage in a movie of small
// pictures breaks dozens of packets in a row, and the stream is whole again after them.
constexpr int maxConsecutiveDecodeFailures = 32;
constexpr std::int64_t minFailingSpanUs = 3000000;
constexpr int maxFailuresWhateverTheSpan = 1024;

char const* const localProtocols = "file";
// What a network address may lead to: HLS playlists name segments and keys, which must stay on the web.
char const* const networkProtocols = "http,https,tls,tcp,crypto";
char const* const systemAuthorities = "/etc/ssl/certs/ca-certificates.crt";

struct FormatCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IoCloser
{
    void operator()(AVIOContext* context) const { avio_closep(&context); }
};
struct ScalerFreer
{
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using IoPtr = std::unique_ptr<AVIOContext, IoCloser>;

std::int64_t steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string lowerScheme(std::string const& address)
{
    std::size_t const colon = address.find("://");
    if (colon == std::string::npos) {
        return {};
    }
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool isYuv420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Whether a decoded layout may hold pixels that are not opaque: it has an alpha component, or a palette (whose
// entries carry alpha).
bool carriesAlpha(int format)
{
    AVPixFmtDescriptor const* const descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor && (descriptor->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) != 0;
}

// Straight B, G, R, A bytes to premultiplied ones in place, rounded as Qt premultiplies.
void premultiplyRows(std::uint8_t* pixels, int stride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            unsigned const a = pixel[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c) {
                unsigned const t = pixel[c] * a;
                pixel[c] = std::uint8_t((t + (t >> 8) + 0x80) >> 8);
            }
        }
    }
}

libyuv::RotationMode rotationMode(int rotation)
{
    return rotation == 1 ? libyuv::kRotate90 : rotation == 2 ? libyuv::kRotate180 : libyuv::kRotate270;
}

std::int64_t rationalToUs(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0) {
        return 0;
    }
    return av_rescale(1000000, rate.den, rate.num);
}

std::string percentEncoded(std::string const& text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A picture in planes Y, U, V of its own memory.
struct I420Image
{
    std::vector<std::uint8_t> memory;
    std::uint8_t* planes[3] = {};
    int strides[3] = {};
    int width = 0;
    int height = 0;

    void allocate(int w, int h)
    {
        width = w;
        height = h;
        int const cw = (w + 1) / 2;
        int const ch = (h + 1) / 2;
        std::size_t const ySize = std::size_t(w) * h;
        std::size_t const cSize = std::size_t(cw) * ch;
        memory.resize(ySize + 2 * cSize);
        planes[0] = memory.data();
        planes[1] = planes[0] + ySize;
        planes[2] = planes[1] + cSize;
        strides[0] = w;
        strides[1] = cw;
        strides[2] = cw;
    }
};

} // namespace

struct MediaDecoder::Impl
{
    Options options;
    std::string address;
    int error = media_error::none;

    // The interrupt callback's view: read on the decoding thread inside FFmpeg's calls, and by interrupt().
    std::atomic<bool> interrupted{false};
    // When the blocking call under way must end, steady microseconds; 0 for none. Written and read on the
    // decoding thread only (the callback runs inside the decoder's own calls).
    std::int64_t deadlineUs = 0;
    bool deadlinePassed = false;
    // A playlist named an address of a protocol other than the web's.
    bool refusedAddress = false;

    FormatPtr format;
    IoPtr io;
    ffmpeg::CodecContextPtr video;
    ffmpeg::CodecContextPtr audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ffmpeg::FramePtr frame;
    ffmpeg::PacketPtr packet;
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    ffmpeg::S16Converter sound16;

    FourCC pixelFormat = pixel_format::BGRA;
    int rotation = 0;
    std::int64_t startUs = 0;
    std::int64_t duration = 0;
    std::int64_t frameDurationUs = 0;
    bool seekable = false;

    // Reading state.
    bool draining = false;
    bool videoEnded = true;
    bool audioEnded = true;
    bool finished = false;
    int videoFailures = 0;
    int audioFailures = 0;
    // Where each stream was when its run of failures began, and where its last packet was (µs).
    std::int64_t videoFailingSinceUs = 0;
    std::int64_t audioFailingSinceUs = 0;
    std::int64_t lastVideoPacketUs = 0;
    std::int64_t lastAudioPacketUs = 0;
    bool decodedPicture = false;
    // Reading began at the start of the input: since opening, or since a seek to time 0. A seek elsewhere may land
    // past the last picture there is, which is an end and no damage.
    bool readingFromStart = true;
    std::int64_t lastVideoUs = -1;
    std::int64_t lastVideoEndUs = 0;
    std::int64_t nextAudioUs = 0;
    bool placeAudio = true;
    // After a seek: pictures ending at or before this are dropped, sound before it cut (-1 for none).
    std::int64_t videoTarget = -1;
    std::int64_t audioTarget = -1;
    // The last picture before the target, held until the one after shows that it is the one at the target.
    ffmpeg::FramePtr held;
    std::int64_t heldUs = 0;
    std::int64_t heldDurationUs = 0;
    // A decoded picture waiting for its turn (the one after a held picture).
    ffmpeg::FramePtr pending;
    std::int64_t pendingUs = 0;
    std::int64_t pendingDurationUs = 0;

    I420Image staged;
    I420Image turned;
    // A picture with alpha in BGRA before it is turned upright.
    std::vector<std::uint8_t> unturned;
    // The pictures' frames, of the size and layout of the last one: each conversion writes every pixel, so a frame
    // let go is lent again as it is rather than a fresh one made and cleared for every picture.
    std::shared_ptr<platform::media::PixelBufferPool> framePool;

    static int interruptCallback(void* opaque);
    static int openIo(AVFormatContext* context, AVIOContext** pb, char const* url, int flags,
                      AVDictionary** callOptions);

    bool stopRequested() const;
    bool shouldStop();
    void beginCall(std::int64_t limitUs)
    {
        deadlinePassed = false;
        deadlineUs = limitUs > 0 ? steadyNowUs() + limitUs : 0;
    }
    void endCall() { deadlineUs = 0; }
    void addIoOptions(AVDictionary** dictionary) const;
    int errorOfIo(int code, int otherwise) const;

    void open();
    bool claimsGiantPicture(AVInputFormat const* inputFormat) const;
    bool openVideo();
    void openAudio();
    void resetReading();
    MediaDecoder::Result readNext(Picture& picture, Sound& sound);
    // One decoded picture in `frame` (true), or none for now (false; see error / ended flags).
    bool receivePicture(std::int64_t& timeUs, std::int64_t& durationUs);
    bool receiveSound(Sound& sound);
    bool deliverPicture(AVFrame* source, std::int64_t timeUs, std::int64_t durationUs, Picture& picture);
    bool stageI420(AVFrame const* source, std::uint8_t const* const*& planes, int const*& strides);
    // A picture with alpha into premultiplied BGRA pixels (locked), upright, its alpha kept.
    bool convertKeepingAlpha(AVFrame const* source, PixelBuffer& pixels);
    // Counts one more failure of a stream in a row; true once the stream keeps failing.
    static bool keepsFailing(int& failures, std::int64_t& failingSinceUs, std::int64_t nowUs)
    {
        if (failures++ == 0) {
            failingSinceUs = nowUs;
        }
        return failures > maxFailuresWhateverTheSpan ||
               (failures > maxConsecutiveDecodeFailures && nowUs - failingSinceUs >= minFailingSpanUs);
    }
    // A call that was cut short fails in whatever way the demuxer noticed it (a header cut off, say): that is the
    // interruption or the stall, not the input's fault.
    int fail(int code)
    {
        if (error != media_error::none) {
            return error;
        }
        if (refusedAddress) {
            error = media_error::noUrl;
        } else if (code != media_error::outOfMemory && (deadlinePassed || stopRequested())) {
            error = media_error::noAsset;
        } else {
            error = code;
        }
        return error;
    }
};

int MediaDecoder::Impl::interruptCallback(void* opaque)
{
    auto* const impl = static_cast<Impl*>(opaque);
    return impl->shouldStop() ? 1 : 0;
}

bool MediaDecoder::Impl::stopRequested() const
{
    return interrupted.load(std::memory_order_relaxed) || (options.cancel && options.cancel->load());
}

bool MediaDecoder::Impl::shouldStop()
{
    if (stopRequested()) {
        return true;
    }
    if (deadlineUs > 0 && steadyNowUs() > deadlineUs) {
        deadlinePassed = true;
        return true;
    }
    return false;
}

void MediaDecoder::Impl::addIoOptions(AVDictionary** dictionary) const
{
    // Set over what a demuxer passes on, so that no nested open can widen what may be reached.
    if (options.input == Input::Network) {
        av_dict_set(dictionary, "protocol_whitelist", networkProtocols, 0);
        av_dict_set(dictionary, "tls_verify", "1", 0);
        av_dict_set(dictionary, "ca_file", options.caFile.empty() ? systemAuthorities : options.caFile.c_str(), 0);
        av_dict_set_int(dictionary, "rw_timeout", std::int64_t(options.stallLimit.count()) * 1000, 0);
        av_dict_set(dictionary, "reconnect", "0", 0);
        if (!options.proxy.empty()) {
            av_dict_set(dictionary, "http_proxy", ("http://" + options.proxy).c_str(), 0);
        }
    } else {
        av_dict_set(dictionary, "protocol_whitelist", localProtocols, 0);
    }
}

// Every input the demuxers open goes through here: the main one and what playlists name.
int MediaDecoder::Impl::openIo(AVFormatContext* context, AVIOContext** pb, char const* url, int flags,
                               AVDictionary** callOptions)
{
    auto* const impl = static_cast<Impl*>(context->opaque);
    if (impl->options.input == Input::Network) {
        // What a playlist names is outside input as much as the address itself: a segment or key on another
        // protocol is refused before it is opened, and the whole input fails as an address that is refused. The
        // white list would refuse it too, but only as an error of the demuxer.
        std::string scheme = lowerScheme(url ? url : "");
        for (char const* prefix : {"crypto+", "crypto:"}) {
            if (scheme.rfind(prefix, 0) == 0) {
                scheme.erase(0, std::strlen(prefix));
            }
        }
        if (scheme != "http" && scheme != "https") {
            impl->refusedAddress = true;
            return AVERROR_PROTOCOL_NOT_FOUND;
        }
    }
    AVDictionary* dictionary = nullptr;
    if (callOptions && *callOptions) {
        av_dict_copy(&dictionary, *callOptions, 0);
    }
    impl->addIoOptions(&dictionary);
    AVIOInterruptCB const callback{&Impl::interruptCallback, impl};
    int const result = avio_open2(pb, url, flags, &callback, &dictionary);
    av_dict_free(&dictionary);
    return result;
}

int MediaDecoder::Impl::errorOfIo(int code, int otherwise) const
{
    if (code == AVERROR(ENOMEM)) {
        return media_error::outOfMemory;
    }
    if (code == AVERROR_EXIT || deadlinePassed || stopRequested()) {
        return media_error::noAsset;
    }
    if (code == AVERROR(ENOENT)) {
        return media_error::noUrl;
    }
    if (code == AVERROR(EACCES) || code == AVERROR(EISDIR) || code == AVERROR(ETIMEDOUT) || code == AVERROR(EIO) ||
        code == AVERROR(ECONNREFUSED) || code == AVERROR(ECONNRESET) || code == AVERROR(EHOSTUNREACH) ||
        code == AVERROR(ENETUNREACH) || code == AVERROR_PROTOCOL_NOT_FOUND || code == AVERROR_HTTP_NOT_FOUND ||
        code == AVERROR_HTTP_FORBIDDEN || code == AVERROR_HTTP_BAD_REQUEST || code == AVERROR_HTTP_UNAUTHORIZED ||
        code == AVERROR_HTTP_OTHER_4XX || code == AVERROR_HTTP_SERVER_ERROR) {
        return media_error::noAsset;
    }
    return options.input == Input::Network ? media_error::noAsset : otherwise;
}

// The YUV4MPEG2 demuxer refuses a header whose picture could not be held at all before our own check can see it;
// its first line tells the size, so such a file is told apart from one whose header is broken.
bool MediaDecoder::Impl::claimsGiantPicture(AVInputFormat const* inputFormat) const
{
    if (options.input != Input::LocalFile || !inputFormat || std::strcmp(inputFormat->name, "yuv4mpegpipe") != 0) {
        return false;
    }
    std::FILE* file = std::fopen(address.c_str(), "rb");
    if (!file) {
        return false;
    }
    char line[256] = {};
    bool const read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) {
        return false;
    }
    long width = 0;
    long height = 0;
    for (char const* at = std::strchr(line, ' '); at; at = std::strchr(at + 1, ' ')) {
        if (at[1] == 'W') {
            width = std::strtol(at + 2, nullptr, 10);
        } else if (at[1] == 'H') {
            height = std::strtol(at + 2, nullptr, 10);
        }
    }
    return width > maxSide || height > maxSide;
}

void MediaDecoder::Impl::open()
{
    ffmpeg::routeLog();
    if (address.empty()) {
        fail(media_error::noUrl);
        return;
    }
    std::string url;
    if (options.input == Input::Network) {
        std::string const scheme = lowerScheme(address);
        if (scheme != "http" && scheme != "https") {
            fail(media_error::noUrl);
            return;
        }
        // FFmpeg knows its protocols by their names in lower case.
        url = scheme + address.substr(scheme.size());
    } else {
        // Asked before FFmpeg opens anything: the file protocol opens a folder and fails only when reading it.
        struct stat info
        {
        };
        if (::stat(address.c_str(), &info) != 0) {
            fail(errno == EACCES ? media_error::noAsset : media_error::noUrl);
            return;
        }
        if (S_ISDIR(info.st_mode) || ::access(address.c_str(), R_OK) != 0) {
            fail(media_error::noAsset);
            return;
        }
        // The prefix keeps names such as "http://..." or "concat:..." from being taken as addresses.
        url = "file:" + address;
    }

    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        fail(media_error::outOfMemory);
        return;
    }
    format.reset(context);
    context->opaque = this;
    context->io_open = &Impl::openIo;
    context->interrupt_callback = {&Impl::interruptCallback, this};
    std::int64_t const openLimitUs =
        options.input == Input::Network
            ? (std::int64_t(options.connectLimit.count()) + std::int64_t(options.stallLimit.count())) * 1000
            : 0;

    beginCall(openLimitUs);
    AVIOContext* pb = nullptr;
    int result = openIo(context, &pb, url.c_str(), AVIO_FLAG_READ, nullptr);
    if (result < 0) {
        endCall();
        fail(errorOfIo(result, media_error::noAsset));
        return;
    }
    io.reset(pb);
    // Probing apart from opening tells a file no demuxer knows from one whose header is broken.
    AVInputFormat const* inputFormat = nullptr;
    // By the content alone: a name's extension would make a letter called .mp4 a movie whose header is broken.
    result = av_probe_input_buffer2(pb, &inputFormat, nullptr, context, 0, 0);
    if (result < 0 || !inputFormat) {
        endCall();
        int const code = result == AVERROR_INVALIDDATA || result == AVERROR_EOF || result >= 0
                             ? media_error::formatNotRecognized
                             : errorOfIo(result, media_error::formatNotRecognized);
        fail(code);
        return;
    }
    context->pb = pb;
    AVDictionary* formatOptions = nullptr;
    av_dict_set(&formatOptions, "protocol_whitelist",
                options.input == Input::Network ? networkProtocols : localProtocols, 0);
    result = avformat_open_input(&context, url.c_str(), inputFormat, &formatOptions);
    av_dict_free(&formatOptions);
    if (result < 0) {
        // The context is gone already.
        format.release();
        endCall();
        fail(claimsGiantPicture(inputFormat) ? media_error::noVideoTrack
             : result == AVERROR_INVALIDDATA || result == AVERROR_EOF || result == AVERROR_PATCHWELCOME
                 ? media_error::failedToParse
                 : errorOfIo(result, media_error::failedToParse));
        return;
    }
    if (context->nb_streams == 0) {
        endCall();
        fail(media_error::failedToParse);
        return;
    }

    // A hostile header may claim a giant picture: refused before anything decodes a picture.
    for (unsigned int i = 0; i < context->nb_streams; ++i) {
        AVCodecParameters const* parameters = context->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
            (parameters->width > maxSide || parameters->height > maxSide)) {
            context->streams[i]->discard = AVDISCARD_ALL;
            if (options.video && !videoStream) {
                endCall();
                fail(media_error::noVideoTrack);
                return;
            }
        }
    }

    std::vector<AVDictionary*> streamOptions(context->nb_streams, nullptr);
    for (AVDictionary*& entry : streamOptions) {
        av_dict_set_int(&entry, "max_pixels", std::int64_t(maxSide) * maxSide, 0);
    }
    result = avformat_find_stream_info(context, streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary*& entry : streamOptions) {
        av_dict_free(&entry);
    }
    if (result < 0) {
        endCall();
        fail(errorOfIo(result, media_error::failedToParse));
        return;
    }

    int const videoIndex = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (unsigned int i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        AVCodecParameters const* parameters = stream->codecpar;
        bool const picture =
            parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (options.video && picture && !videoStream && (videoIndex < 0 || int(i) == videoIndex)) {
            videoStream = stream;
        } else if (options.audio && parameters->codec_type == AVMEDIA_TYPE_AUDIO && !audioStream) {
            audioStream = stream;
        } else {
            stream->discard = AVDISCARD_ALL;
        }
    }

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) {
        endCall();
        fail(media_error::outOfMemory);
        return;
    }
    if (options.video && !openVideo()) {
        endCall();
        return;
    }
    openAudio();
    if (!options.video && !audio) {
        endCall();
        fail(media_error::noAudioTrack);
        return;
    }

    startUs = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        duration = context->duration;
    } else {
        AVStream const* stream = videoStream ? videoStream : audioStream;
        if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            duration = av_rescale_q(stream->duration, stream->time_base, microseconds);
        }
    }
    bool const playlist = std::strcmp(context->iformat->name, "hls") == 0;
    if (playlist) {
        // A live playlist has no length and no place to go back to.
        seekable = duration > 0;
    } else {
        seekable = context->pb && (context->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
    }
    pixelFormat = options.pixelFormat;
    if (pixelFormat != pixel_format::BGRA && pixelFormat != pixel_format::NV12 && pixelFormat != pixel_format::UYVY) {
        pixelFormat = pixel_format::BGRA;
    }
    resetReading();
    endCall();
}

bool MediaDecoder::Impl::openVideo()
{
    if (!videoStream) {
        fail(media_error::noVideoTrack);
        return false;
    }
    AVCodecParameters const* parameters = videoStream->codecpar;
    if (parameters->width > maxSide || parameters->height > maxSide) {
        fail(media_error::noVideoTrack);
        return false;
    }
    if (parameters->width <= 0 || parameters->height <= 0) {
        // Nothing told the picture's size: the header is broken.
        fail(media_error::failedToParse);
        return false;
    }
    AVCodec const* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        fail(media_error::decoderNotFound);
        return false;
    }
    video.reset(avcodec_alloc_context3(decoder));
    if (!video) {
        fail(media_error::outOfMemory);
        return false;
    }
    int result = avcodec_parameters_to_context(video.get(), parameters);
    if (result >= 0) {
        video->pkt_timebase = videoStream->time_base;
        AVDictionary* codecOptions = nullptr;
        av_dict_set_int(&codecOptions, "max_pixels", std::int64_t(maxSide) * maxSide, 0);
#ifdef VZ_TSAN
        // FFmpeg's frame threads hand pictures' buffers on through atomics of a library ThreadSanitizer does not
        // see into; their reports would hide ours.
        av_dict_set(&codecOptions, "threads", "1", 0);
#else
        av_dict_set(&codecOptions, "threads", "auto", 0);
#endif
        result = avcodec_open2(video.get(), decoder, &codecOptions);
        av_dict_free(&codecOptions);
    }
    if (result < 0) {
        fail(result == AVERROR(ENOMEM) ? media_error::outOfMemory : media_error::decoderNotFound);
        return false;
    }

    std::int32_t const* matrix =
        reinterpret_cast<std::int32_t const*>(av_stream_get_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix) {
        double const counterClockwise = av_display_rotation_get(matrix);
        if (!std::isnan(counterClockwise)) {
            int const turns = int(std::lround(-counterClockwise / 90.0));
            rotation = ((turns % 4) + 4) % 4;
        }
    }
    AVRational rate = videoStream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000) {
        rate = videoStream->avg_frame_rate;
    }
    frameDurationUs = rationalToUs(rate);
    return true;
}

void MediaDecoder::Impl::openAudio()
{
    if (!audioStream) {
        return;
    }
    AVCodec const* decoder = avcodec_find_decoder(audioStream->codecpar->codec_id);
    ffmpeg::CodecContextPtr context(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!context || avcodec_parameters_to_context(context.get(), audioStream->codecpar) < 0) {
        audioStream->discard = AVDISCARD_ALL;
        audioStream = nullptr;
        return;
    }
    context->pkt_timebase = audioStream->time_base;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0 || context->sample_rate <= 0 ||
        context->ch_layout.nb_channels <= 0) {
        audioStream->discard = AVDISCARD_ALL;
        audioStream = nullptr;
        return;
    }
    audio = std::move(context);
}

void MediaDecoder::Impl::resetReading()
{
    draining = false;
    finished = false;
    videoEnded = !video;
    audioEnded = !audio;
    videoFailures = 0;
    audioFailures = 0;
    lastVideoUs = -1;
    lastVideoEndUs = 0;
    placeAudio = true;
    nextAudioUs = 0;
    held.reset();
    pending.reset();
}

bool MediaDecoder::Impl::receivePicture(std::int64_t& timeUs, std::int64_t& durationUs)
{
    while (!videoEnded) {
        int const result = avcodec_receive_frame(video.get(), frame.get());
        if (result == AVERROR(EAGAIN)) {
            return false;
        }
        if (result == AVERROR_EOF) {
            videoEnded = true;
            return false;
        }
        if (result < 0) {
            if (result == AVERROR(ENOMEM)) {
                fail(media_error::outOfMemory);
                return false;
            }
            if (keepsFailing(videoFailures, videoFailingSinceUs, lastVideoPacketUs)) {
                fail(media_error::decodeFailed);
                return false;
            }
            continue;
        }
        if (frame->width <= 0 || frame->height <= 0 || frame->width > maxSide || frame->height > maxSide) {
            av_frame_unref(frame.get());
            if (keepsFailing(videoFailures, videoFailingSinceUs, lastVideoPacketUs)) {
                fail(media_error::decodeFailed);
                return false;
            }
            continue;
        }
        videoFailures = 0;
        decodedPicture = true;
        std::int64_t const pts = frame->best_effort_timestamp;
        std::int64_t time = 0;
        if (pts == AV_NOPTS_VALUE) {
            time = lastVideoUs < 0 ? 0 : lastVideoEndUs;
        } else {
            time = av_rescale_q(pts, videoStream->time_base, microseconds) - startUs;
        }
        // Stamps going backwards or before the start never make a time earlier than the last one.
        time = std::max<std::int64_t>({time, lastVideoUs, 0});
        std::int64_t length = frame->pkt_duration > 0
                                  ? av_rescale_q(frame->pkt_duration, videoStream->time_base, microseconds)
                                  : frameDurationUs;
        length = std::max<std::int64_t>(length, 0);
        lastVideoUs = time;
        lastVideoEndUs = time + length;
        timeUs = time;
        durationUs = length;
        return true;
    }
    return false;
}

bool MediaDecoder::Impl::stageI420(AVFrame const* source, std::uint8_t const* const*& planes, int const*& strides)
{
    int const w = source->width;
    int const h = source->height;
    if (isYuv420(source->format)) {
        planes = source->data;
        strides = source->linesize;
        return true;
    }
    staged.allocate(w, h);
    if (source->format == AV_PIX_FMT_NV12) {
        libyuv::NV12ToI420(source->data[0], source->linesize[0], source->data[1], source->linesize[1], staged.planes[0],
                           staged.strides[0], staged.planes[1], staged.strides[1], staged.planes[2], staged.strides[2],
                           w, h);
    } else {
        scaler.reset(sws_getCachedContext(scaler.release(), w, h, static_cast<AVPixelFormat>(source->format), w, h,
                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) {
            return false;
        }
        if (sws_scale(scaler.get(), source->data, source->linesize, 0, h, staged.planes, staged.strides) <= 0) {
            return false;
        }
    }
    planes = staged.planes;
    strides = staged.strides;
    return true;
}

bool MediaDecoder::Impl::convertKeepingAlpha(AVFrame const* source, PixelBuffer& pixels)
{
    int const w = source->width;
    int const h = source->height;
    std::uint8_t* target = pixels.baseAddress();
    int targetStride = int(pixels.bytesPerRow());
    if (rotation != 0) {
        unturned.resize(std::size_t(w) * std::size_t(h) * 4);
        target = unturned.data();
        targetStride = w * 4;
    }
    scaler.reset(sws_getCachedContext(scaler.release(), w, h, static_cast<AVPixelFormat>(source->format), w, h,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        return false;
    }
    std::uint8_t* targets[4] = {target, nullptr, nullptr, nullptr};
    int targetStrides[4] = {targetStride, 0, 0, 0};
    if (sws_scale(scaler.get(), source->data, source->linesize, 0, h, targets, targetStrides) <= 0) {
        return false;
    }
    // The frames are drawn as premultiplied pixels.
    premultiplyRows(target, targetStride, w, h);
    if (rotation != 0) {
        libyuv::ARGBRotate(target, targetStride, pixels.baseAddress(), int(pixels.bytesPerRow()), w, h,
                           rotationMode(rotation));
    }
    return true;
}

bool MediaDecoder::Impl::deliverPicture(AVFrame* source, std::int64_t timeUs, std::int64_t durationUs, Picture& picture)
{
    // The 4:2:0 staging has no alpha: a picture whose layout has alpha goes to 32-bit pixels by a way that keeps it.
    // Every other picture is known opaque from its layout, with no look at its pixels.
    bool const keepsAlpha = pixelFormat == pixel_format::BGRA && carriesAlpha(source->format);
    std::uint8_t const* const* planes = nullptr;
    int const* strides = nullptr;
    int w = source->width;
    int h = source->height;
    if (keepsAlpha) {
        if (rotation % 2) {
            std::swap(w, h);
        }
    } else {
        if (!stageI420(source, planes, strides)) {
            return false;
        }
        if (rotation != 0) {
            int const tw = rotation % 2 ? h : w;
            int const th = rotation % 2 ? w : h;
            turned.allocate(tw, th);
            libyuv::I420Rotate(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], turned.planes[0],
                               turned.strides[0], turned.planes[1], turned.strides[1], turned.planes[2],
                               turned.strides[2], w, h, rotationMode(rotation));
            planes = turned.planes;
            strides = turned.strides;
            w = tw;
            h = th;
        }
    }

    PixelBuffer* created = nullptr;
    try {
        if (!framePool || framePool->pixelFormat() != pixelFormat || framePool->width() != w ||
            framePool->height() != h) {
            // Frames still out from the old pool free their memory as they come back.
            framePool = platform::media::PixelBufferPool::create(pixelFormat, w, h);
        }
        created = framePool->createPixelBuffer();
    } catch (std::exception const&) {
        fail(media_error::outOfMemory);
        return false;
    }
    auto const pixels = platform::media::Ref<PixelBuffer>::adopt(created);
    if (!pixels->lockBaseAddress(PixelBuffer::LockMode::ReadWrite)) {
        fail(media_error::outOfMemory);
        return false;
    }
    bool const fullRange = source->color_range == AVCOL_RANGE_JPEG || source->format == AV_PIX_FMT_YUVJ420P ||
                           source->format == AV_PIX_FMT_YUVJ422P || source->format == AV_PIX_FMT_YUVJ444P;
    if (keepsAlpha) {
        if (!convertKeepingAlpha(source, *pixels.get())) {
            pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadWrite);
            return false;
        }
    } else if (pixelFormat == pixel_format::BGRA) {
        // libyuv's "ARGB" is the word order; in memory that is B, G, R, A.
        auto const convert = fullRange ? &libyuv::J420ToARGB : &libyuv::I420ToARGB;
        convert(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], pixels->baseAddress(),
                int(pixels->bytesPerRow()), w, h);
    } else if (pixelFormat == pixel_format::NV12) {
        libyuv::I420ToNV12(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                           pixels->baseAddressOfPlane(0), int(pixels->bytesPerRowOfPlane(0)),
                           pixels->baseAddressOfPlane(1), int(pixels->bytesPerRowOfPlane(1)), w, h);
    } else {
        libyuv::I420ToUYVY(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], pixels->baseAddress(),
                           int(pixels->bytesPerRow()), w, h);
    }
    pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadWrite);

    SampleBuffer* sample = nullptr;
    try {
        sample = SampleBuffer::createForPixelBuffer(pixels.get(), platform::media::MediaTime::make(timeUs, 1000000),
                                                    !keepsAlpha);
    } catch (std::exception const&) {
        fail(media_error::outOfMemory);
        return false;
    }
    picture.sample = platform::media::Ref<SampleBuffer>::adopt(sample);
    picture.timeUs = timeUs;
    picture.durationUs = durationUs;
    return true;
}

bool MediaDecoder::Impl::receiveSound(Sound& sound)
{
    while (!audioEnded) {
        int const result = avcodec_receive_frame(audio.get(), frame.get());
        if (result == AVERROR(EAGAIN)) {
            return false;
        }
        if (result == AVERROR_EOF) {
            audioEnded = true;
            return false;
        }
        if (result < 0) {
            if (keepsFailing(audioFailures, audioFailingSinceUs, lastAudioPacketUs)) {
                // Broken sound does not stop the pictures: the rest of the track is left out.
                audioEnded = true;
            }
            continue;
        }
        audioFailures = 0;
        AVFrame* const f = frame.get();
        int const rate = f->sample_rate > 0 ? f->sample_rate : audio->sample_rate;
        int const channels = f->ch_layout.nb_channels;
        if (rate <= 0 || channels <= 0 || f->nb_samples <= 0) {
            av_frame_unref(f);
            continue;
        }
        std::int64_t time = nextAudioUs;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
            std::int64_t const stamped =
                av_rescale_q(f->best_effort_timestamp, audioStream->time_base, microseconds) - startUs;
            // Frames follow each other without gaps; the stamp places the first one and a real gap.
            if (placeAudio || std::llabs(stamped - nextAudioUs) > 200000) {
                time = stamped;
            }
        }
        time = std::max<std::int64_t>(time, 0);
        std::int64_t const length = av_rescale(f->nb_samples, 1000000, rate);
        int skip = 0;
        if (audioTarget >= 0) {
            if (time + length <= audioTarget) {
                av_frame_unref(f);
                continue;
            }
            if (time < audioTarget) {
                skip = int(std::min<std::int64_t>(av_rescale(audioTarget - time, rate, 1000000), f->nb_samples));
                time = audioTarget;
            }
            audioTarget = -1;
        }
        if (!sound16.prepare(f, rate)) {
            av_frame_unref(f);
            audioEnded = true;
            return false;
        }
        int const converted = sound16.convert(f, sound.samples);
        av_frame_unref(f);
        if (converted <= skip) {
            continue;
        }
        int const kept = converted - skip;
        if (skip > 0) {
            std::copy(sound.samples.begin() + std::ptrdiff_t(skip) * channels,
                      sound.samples.begin() + std::ptrdiff_t(converted) * channels, sound.samples.begin());
        }
        sound.samples.resize(std::size_t(kept) * channels);
        sound.frameCount = std::uint32_t(kept);
        sound.channels = std::uint32_t(channels);
        sound.sampleRate = std::uint32_t(rate);
        sound.timeUs = time;
        nextAudioUs = time + av_rescale(kept, 1000000, rate);
        placeAudio = false;
        return true;
    }
    return false;
}

MediaDecoder::Result MediaDecoder::Impl::readNext(Picture& picture, Sound& sound)
{
    if (error != media_error::none || finished) {
        return error != media_error::none ? Result::Error : Result::End;
    }
    while (true) {
        if (shouldStop()) {
            fail(media_error::noAsset);
            return Result::Error;
        }
        if (pending) {
            ffmpeg::FramePtr next = std::move(pending);
            if (!deliverPicture(next.get(), pendingUs, pendingDurationUs, picture)) {
                return fail(media_error::decodeFailed), Result::Error;
            }
            return Result::Picture;
        }
        if (video) {
            std::int64_t time = 0;
            std::int64_t length = 0;
            while (receivePicture(time, length)) {
                if (videoTarget < 0) {
                    bool const ok = deliverPicture(frame.get(), time, length, picture);
                    av_frame_unref(frame.get());
                    if (!ok) {
                        return fail(media_error::decodeFailed), Result::Error;
                    }
                    return Result::Picture;
                }
                std::int64_t const end = length > 0 ? time + length : time;
                if (time <= videoTarget && (length <= 0 || end > videoTarget)) {
                    // The picture showing at the target, as far as its own length tells.
                    if (length > 0 || time == videoTarget) {
                        videoTarget = -1;
                        held.reset();
                        bool const ok = deliverPicture(frame.get(), time, length, picture);
                        av_frame_unref(frame.get());
                        if (!ok) {
                            return fail(media_error::decodeFailed), Result::Error;
                        }
                        return Result::Picture;
                    }
                }
                if (time <= videoTarget) {
                    // Before the target, or of unknown length: kept until the next picture tells.
                    held.reset(av_frame_clone(frame.get()));
                    heldUs = time;
                    heldDurationUs = length;
                    av_frame_unref(frame.get());
                    continue;
                }
                // Past the target: the held picture (if any) is the one at the target, this one follows.
                videoTarget = -1;
                if (held) {
                    pending.reset(av_frame_clone(frame.get()));
                    pendingUs = time;
                    pendingDurationUs = length;
                    av_frame_unref(frame.get());
                    ffmpeg::FramePtr first = std::move(held);
                    if (!deliverPicture(first.get(), heldUs, heldDurationUs, picture)) {
                        return fail(media_error::decodeFailed), Result::Error;
                    }
                    return Result::Picture;
                }
                bool const ok = deliverPicture(frame.get(), time, length, picture);
                av_frame_unref(frame.get());
                if (!ok) {
                    return fail(media_error::decodeFailed), Result::Error;
                }
                return Result::Picture;
            }
            if (error != media_error::none) {
                return Result::Error;
            }
        }
        if (audio && receiveSound(sound)) {
            return Result::Sound;
        }
        if (error != media_error::none) {
            return Result::Error;
        }
        if (videoEnded && audioEnded) {
            // A picture of unknown length held at a seek target near the end is the last one there is.
            if (held && videoTarget >= 0 && heldDurationUs <= 0) {
                videoTarget = -1;
                ffmpeg::FramePtr last = std::move(held);
                if (!deliverPicture(last.get(), heldUs, heldDurationUs, picture)) {
                    return fail(media_error::decodeFailed), Result::Error;
                }
                return Result::Picture;
            }
            held.reset();
            finished = true;
            if (video && !decodedPicture && videoFailures > 0) {
                fail(media_error::decodeFailed);
                return Result::Error;
            }
            // The input ended before its first picture: an index with no pictures behind it (a file cut short
            // after its header, or a picture track with no samples) is as broken as one that cannot be parsed.
            if (video && !decodedPicture && readingFromStart) {
                fail(media_error::failedToParse);
                return Result::Error;
            }
            return Result::End;
        }
        if (draining) {
            // Decoders told there is nothing more that still want more: nothing more will come.
            videoEnded = true;
            audioEnded = true;
            continue;
        }
        int const result = av_read_frame(format.get(), packet.get());
        if (result < 0) {
            if (result == AVERROR(ENOMEM)) {
                fail(media_error::outOfMemory);
                return Result::Error;
            }
            if (result == AVERROR_EXIT || shouldStop() || (options.input == Input::Network && result != AVERROR_EOF)) {
                fail(media_error::noAsset);
                return Result::Error;
            }
            // The end, or a read failure in a local file (cut short): what the decoders hold still comes.
            draining = true;
            if (video) {
                avcodec_send_packet(video.get(), nullptr);
            }
            if (audio) {
                avcodec_send_packet(audio.get(), nullptr);
            }
            continue;
        }
        AVCodecContext* target = nullptr;
        bool isVideo = false;
        if (videoStream && packet->stream_index == videoStream->index && !videoEnded) {
            target = video.get();
            isVideo = true;
        } else if (audioStream && packet->stream_index == audioStream->index && !audioEnded) {
            target = audio.get();
        }
        if (target) {
            AVStream const* const stream = isVideo ? videoStream : audioStream;
            std::int64_t const stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp != AV_NOPTS_VALUE) {
                (isVideo ? lastVideoPacketUs : lastAudioPacketUs) =
                    av_rescale_q(stamp, stream->time_base, microseconds) - startUs;
            }
            int const sent = avcodec_send_packet(target, packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (sent == AVERROR(ENOMEM)) {
                    av_packet_unref(packet.get());
                    fail(media_error::outOfMemory);
                    return Result::Error;
                }
                bool const failing = isVideo ? keepsFailing(videoFailures, videoFailingSinceUs, lastVideoPacketUs)
                                             : keepsFailing(audioFailures, audioFailingSinceUs, lastAudioPacketUs);
                if (failing) {
                    if (isVideo) {
                        av_packet_unref(packet.get());
                        fail(media_error::decodeFailed);
                        return Result::Error;
                    }
                    audioEnded = true;
                }
            }
        }
        av_packet_unref(packet.get());
    }
}

MediaDecoder::MediaDecoder(std::string const& address, Options const& options) : d(std::make_unique<Impl>())
{
    d->options = options;
    d->address = address;
    d->open();
    if (d->error != media_error::none) {
        // Nothing half-open stays behind a failed decoder.
        d->video.reset();
        d->audio.reset();
        d->videoStream = nullptr;
        d->audioStream = nullptr;
        d->format.reset();
        d->io.reset();
    }
}

MediaDecoder::~MediaDecoder()
{
    // The demuxer closes its own inputs; the main one is the decoder's and goes after it.
    d->video.reset();
    d->audio.reset();
    d->format.reset();
    d->io.reset();
}

int MediaDecoder::error() const
{
    return d->error;
}

bool MediaDecoder::hasVideo() const
{
    return d->video != nullptr;
}

bool MediaDecoder::hasAudio() const
{
    return d->audio != nullptr;
}

std::int64_t MediaDecoder::durationUs() const
{
    return d->duration;
}

int MediaDecoder::width() const
{
    if (!d->video) {
        return 0;
    }
    return d->rotation % 2 ? d->video->height : d->video->width;
}

int MediaDecoder::height() const
{
    if (!d->video) {
        return 0;
    }
    return d->rotation % 2 ? d->video->width : d->video->height;
}

int MediaDecoder::rotation() const
{
    return d->rotation;
}

std::int64_t MediaDecoder::minFrameDurationUs() const
{
    return d->video ? d->frameDurationUs : 0;
}

bool MediaDecoder::isH264() const
{
    return d->videoStream && d->videoStream->codecpar->codec_id == AV_CODEC_ID_H264;
}

std::uint32_t MediaDecoder::audioSampleRate() const
{
    return d->audio ? std::uint32_t(d->audio->sample_rate) : 0;
}

std::uint32_t MediaDecoder::audioChannels() const
{
    return d->audio ? std::uint32_t(d->audio->ch_layout.nb_channels) : 0;
}

bool MediaDecoder::canSeek() const
{
    return d->format && d->seekable;
}

bool MediaDecoder::setPixelFormat(platform::media::FourCC format)
{
    if (format != pixel_format::BGRA && format != pixel_format::NV12 && format != pixel_format::UYVY) {
        return false;
    }
    d->pixelFormat = format;
    return true;
}

bool MediaDecoder::seek(std::int64_t timeUs)
{
    // Only an opened input has a format; a failure while reading is left behind by a seek.
    if (!d->format || !canSeek() || d->stopRequested()) {
        return false;
    }
    d->error = media_error::none;
    std::int64_t const target = std::max<std::int64_t>(timeUs, 0);
    d->beginCall(std::int64_t(d->options.stallLimit.count()) * 1000);
    AVStream* const stream = d->videoStream ? d->videoStream : d->audioStream;
    int result = -1;
    if (stream) {
        std::int64_t const startInStream = av_rescale_q(d->startUs, microseconds, stream->time_base);
        // Rounded down: rounding up could land on a key frame after the time.
        std::int64_t const timestamp =
            av_rescale_q_rnd(target, microseconds, stream->time_base, AV_ROUND_DOWN) + startInStream;
        result = av_seek_frame(d->format.get(), stream->index, timestamp, AVSEEK_FLAG_BACKWARD);
        if (result < 0 && !d->shouldStop()) {
            // Nothing before the time to land on: from the start.
            result = av_seek_frame(d->format.get(), stream->index, startInStream, AVSEEK_FLAG_BACKWARD);
        }
    }
    d->endCall();
    if (result < 0) {
        d->fail(d->errorOfIo(result, media_error::noAsset));
        return false;
    }
    if (d->video) {
        avcodec_flush_buffers(d->video.get());
    }
    if (d->audio) {
        avcodec_flush_buffers(d->audio.get());
    }
    d->resetReading();
    d->readingFromStart = target == 0;
    d->videoTarget = d->video ? target : -1;
    d->audioTarget = d->audio ? target : -1;
    d->nextAudioUs = target;
    return true;
}

MediaDecoder::Result MediaDecoder::read(Picture& picture, Sound& sound)
{
    d->beginCall(d->options.input == Input::Network ? std::int64_t(d->options.stallLimit.count()) * 1000 : 0);
    Result const result = d->readNext(picture, sound);
    d->endCall();
    return result;
}

void MediaDecoder::interrupt()
{
    d->interrupted.store(true);
}

void MediaDecoder::clearInterrupt()
{
    d->interrupted.store(false);
}

bool MediaDecoder::isInterrupted() const
{
    return d->stopRequested();
}

std::string proxyText(std::string const& host, unsigned int port, std::string const& user, std::string const& password)
{
    if (host.empty() || port == 0) {
        return {};
    }
    std::string text;
    if (!user.empty()) {
        text = percentEncoded(user) + ":" + percentEncoded(password) + "@";
    }
    return text + host + ":" + std::to_string(port);
}

} // namespace platform::av
