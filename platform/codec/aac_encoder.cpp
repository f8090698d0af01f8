#include "platform/codec/aac_encoder.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <cmath>

namespace platform::codec {

namespace {

// AAC carries at most 6144 bits per channel in a packet.
constexpr unsigned int maximalPacketBitsPerChannel = 6144;
constexpr unsigned int maximalBitRate =
    maximalPacketBitsPerChannel * AacEncoder::sampleRate / AacEncoder::framesPerPacket * AacEncoder::channels;
constexpr unsigned int defaultBitRate = 128000;
constexpr unsigned int defaultVbrQuality = 64;

// The encoder's quality scale runs from 0.1 to 2; the caller's from 0 to maximalVbrQuality.
double encoderQuality(unsigned int quality)
{
    return 0.1 + 1.9 * double(quality) / double(AacEncoder::maximalVbrQuality);
}

} // namespace

struct AacEncoder::Impl
{
    int send(float const* interleaved);
    int receive(std::vector<std::uint8_t>& out);

    platform::av::ffmpeg::CodecContextPtr context;
    platform::av::ffmpeg::FramePtr frame;
    platform::av::ffmpeg::PacketPtr packet;
    bool openTried = false;
    AacRateControl rateControl = AacRateControl::Constant;
    unsigned int bitRate = 0;
    int vbrQuality = -1;
    std::int64_t nextPts = 0;
};

AacEncoder::AacEncoder() : d(std::make_unique<Impl>()) {}

AacEncoder::~AacEncoder() = default;

AacOpenResult AacEncoder::open(AacSettings const& settings)
{
    AacOpenResult result;
    if (d->openTried) {
        result.createStatus = AVERROR(EINVAL);
        return result;
    }
    d->openTried = true;
    AVCodec const* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        result.formatStatus = AVERROR_ENCODER_NOT_FOUND;
        return result;
    }
    platform::av::ffmpeg::routeLog();
    platform::av::ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    platform::av::ffmpeg::FramePtr frame(av_frame_alloc());
    platform::av::ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        result.createStatus = AVERROR(ENOMEM);
        return result;
    }
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = int(sampleRate);
    context->time_base = AVRational{1, int(sampleRate)};
    av_channel_layout_default(&context->ch_layout, int(channels));
    context->profile = FF_PROFILE_AAC_LOW;

    if (settings.rateControl == AacRateControl::Variable) {
        unsigned int quality = settings.vbrQuality;
        if (quality > maximalVbrQuality) {
            result.rateStatus = AVERROR(EINVAL);
            quality = defaultVbrQuality;
        }
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = int(std::lround(encoderQuality(quality) * FF_QP2LAMBDA));
        context->bit_rate = 0;
        d->vbrQuality = int(quality);
        d->bitRate = 0;
    } else {
        unsigned int rate = settings.bitRate;
        if (rate == 0 || rate > maximalBitRate) {
            result.rateStatus = AVERROR(EINVAL);
            rate = defaultBitRate;
        }
        context->bit_rate = rate;
        d->bitRate = rate;
        d->vbrQuality = -1;
    }
    switch (settings.rateControl) {
    case AacRateControl::LongTermAverage:
    case AacRateControl::VariableConstrained:
    case AacRateControl::Variable:
        d->rateControl = settings.rateControl;
        break;
    default:
        d->rateControl = AacRateControl::Constant;
        break;
    }

    if (int const status = avcodec_open2(context.get(), codec, nullptr); status < 0) {
        result.createStatus = status;
        return result;
    }
    frame->format = context->sample_fmt;
    frame->sample_rate = context->sample_rate;
    frame->nb_samples = int(framesPerPacket);
    int status = av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    if (status >= 0) {
        status = av_frame_get_buffer(frame.get(), 0);
    }
    if (status < 0) {
        result.createStatus = status;
        return result;
    }
    d->context = std::move(context);
    d->frame = std::move(frame);
    d->packet = std::move(packet);

    // The encoder gives its first packet only once it has seen the packet after it; a packet of silence up front
    // makes every later packet of sound come out at once.
    std::vector<float> const silence(std::size_t(framesPerPacket) * channels, 0.0f);
    std::vector<std::uint8_t> unused;
    status = d->send(silence.data());
    if (status >= 0) {
        status = d->receive(unused);
    }
    if (status < 0 && status != AVERROR(EAGAIN)) {
        d->context.reset();
        result.createStatus = status;
    }
    return result;
}

bool AacEncoder::isOpen() const
{
    return d->context != nullptr;
}

int AacEncoder::encode(float const* interleaved, std::vector<std::uint8_t>& packet)
{
    packet.clear();
    if (!d->context) {
        return AVERROR(EINVAL);
    }
    if (!interleaved) {
        return AVERROR(EINVAL);
    }
    int status = d->send(interleaved);
    if (status < 0) {
        return status;
    }
    status = d->receive(packet);
    // The encoder holding the frames for a later packet is no failure; nothing comes out this time.
    return status == AVERROR(EAGAIN) ? 0 : status;
}

int AacEncoder::Impl::send(float const* interleaved)
{
    if (int const status = av_frame_make_writable(frame.get()); status < 0) {
        return status;
    }
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (unsigned int i = 0; i < framesPerPacket; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    frame->pts = nextPts;
    nextPts += framesPerPacket;
    return avcodec_send_frame(context.get(), frame.get());
}

int AacEncoder::Impl::receive(std::vector<std::uint8_t>& out)
{
    int const status = avcodec_receive_packet(context.get(), packet.get());
    if (status < 0) {
        return status;
    }
    out.assign(packet->data, packet->data + packet->size);
    av_packet_unref(packet.get());
    return 0;
}

unsigned int AacEncoder::maximumPacketSize() const
{
    return maximalPacketBitsPerChannel / 8 * channels;
}

AacRateControl AacEncoder::rateControl() const
{
    return d->rateControl;
}

unsigned int AacEncoder::bitRate() const
{
    return d->bitRate;
}

int AacEncoder::vbrQuality() const
{
    return d->vbrQuality;
}

std::string AacEncoder::errorText(int status)
{
    return platform::av::ffmpeg::errorText(status);
}

} // namespace platform::codec
