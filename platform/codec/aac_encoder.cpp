#include "platform/codec/aac_encoder.h"

#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform::codec {

namespace {

// AAC carries at most 6144 bits per channel in a packet.
constexpr unsigned int maximalPacketBitsPerChannel = 6144;
constexpr unsigned int maximalChannels = 8;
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
    // frames frames (framesPerPacket but for a last packet) into the encoder; nullptr to drain it.
    int send(float const* interleaved, unsigned int frames);
    int receive(std::vector<std::uint8_t>& out);
    // One packet of framesPerPacket frames into out; a packet the encoder still holds leaves out empty.
    int encodePacket(float const* interleaved, std::vector<std::uint8_t>& out);
    void hand(ContainerPacketHandler const& handler, std::int64_t timestampMs) const;

    unsigned int rate = sampleRate;
    unsigned int channelCount = channels;
    bool flushed = false;
    // The last packet out: where it lies in the encoder's time, in frames, and how long it lasts.
    std::int64_t outputPts = 0;
    std::int64_t outputFrames = 0;
    // Where the frames still waiting lie: offset frames after the time of the last call.
    std::int64_t lastTimestampMs = 0;
    std::int64_t waitingOffset = 0;

    platform::av::ffmpeg::CodecContextPtr context;
    platform::av::ffmpeg::FramePtr frame;
    platform::av::ffmpeg::PacketPtr packet;
    bool openTried = false;
    AacRateControl rateControl = AacRateControl::Constant;
    unsigned int bitRate = 0;
    int vbrQuality = -1;
    std::int64_t nextPts = 0;
    // Interleaved frames waiting for a packet, and the packet last made.
    std::vector<float> waiting;
    std::vector<std::uint8_t> output;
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
    if (settings.channels == 0 || settings.channels > maximalChannels || settings.sampleRate == 0) {
        result.createStatus = AVERROR(EINVAL);
        return result;
    }
    d->rate = settings.sampleRate;
    d->channelCount = settings.channels;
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
    context->sample_rate = int(d->rate);
    context->time_base = AVRational{1, int(d->rate)};
    av_channel_layout_default(&context->ch_layout, int(d->channelCount));
    context->profile = FF_PROFILE_AAC_LOW;
    // The AudioSpecificConfig goes to the extra data, for a container's header.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    unsigned int const maximalBitRate =
        unsigned(std::uint64_t(maximalPacketBitsPerChannel) * d->rate / framesPerPacket * d->channelCount);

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
    d->waiting.reserve(std::size_t(framesPerPacket) * d->channelCount);
    d->output.reserve(maximumPacketSize());
    if (!settings.primeWithSilence) {
        return result;
    }

    // The encoder gives its first packet only once it has seen the packet after it; a packet of silence up front
    // makes every later packet of sound come out at once.
    std::vector<float> const silence(std::size_t(framesPerPacket) * d->channelCount, 0.0f);
    std::vector<std::uint8_t> unused;
    status = d->send(silence.data(), framesPerPacket);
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

int AacEncoder::encode(float const* interleaved, std::size_t frames, std::int64_t timestampMs,
                       PacketHandler const& packet)
{
    if (!packet) {
        return encodeForContainer(interleaved, frames, timestampMs, {});
    }
    return encodeForContainer(interleaved, frames, timestampMs,
                              [&packet](AacPacket const& out) { packet(out.data, out.size, out.timestampMs); });
}

void AacEncoder::Impl::hand(ContainerPacketHandler const& handler, std::int64_t timestampMs) const
{
    if (output.empty() || !handler) {
        return;
    }
    AacPacket out;
    out.data = output.data();
    out.size = output.size();
    out.timestampMs = timestampMs;
    out.position = outputPts + context->initial_padding;
    out.frames = outputFrames;
    handler(out);
}

int AacEncoder::encodeForContainer(float const* interleaved, std::size_t frames, std::int64_t timestampMs,
                                   ContainerPacketHandler const& packet)
{
    if (!d->context || d->flushed || (frames != 0 && !interleaved)) {
        return AVERROR(EINVAL);
    }
    std::size_t const channels = d->channelCount;
    std::size_t const bufferFrames = d->rate;
    std::int64_t const sampleRate = d->rate;
    // Of the frames waiting and those given, only the newest second is kept.
    std::size_t const keptInput = std::min<std::size_t>(frames, bufferFrames);
    std::size_t const skippedInput = frames - keptInput;
    std::size_t const waiting = waitingFrames();
    std::size_t const keptWaiting = std::min<std::size_t>(waiting, bufferFrames - keptInput);
    d->waiting.erase(d->waiting.begin(), d->waiting.begin() + std::ptrdiff_t((waiting - keptWaiting) * channels));
    // Where the oldest kept frame lies from the first frame given: frames that waited count back, and a burst
    // beyond the second has lost its head.
    std::int64_t offsetFrames = std::int64_t(skippedInput) - std::int64_t(keptWaiting);
    float const* input = frames != 0 ? interleaved + skippedInput * channels : nullptr;
    std::size_t inputFrames = keptInput;
    int status = 0;
    while (waitingFrames() + inputFrames >= framesPerPacket) {
        std::size_t const packetValues = std::size_t(framesPerPacket) * channels;
        bool const fromWaiting = !d->waiting.empty();
        float const* frame = input;
        if (!fromWaiting) {
            // A whole packet of the caller's sound is encoded where it lies.
            input += packetValues;
            inputFrames -= framesPerPacket;
        } else {
            // The waiting frames, topped up from the caller's (after a failure more than a packet may wait).
            std::size_t const taken = framesPerPacket - std::min<std::size_t>(waitingFrames(), framesPerPacket);
            d->waiting.insert(d->waiting.end(), input, input + taken * channels);
            input += taken * channels;
            inputFrames -= taken;
            frame = d->waiting.data();
        }
        std::int64_t const packetOffset = offsetFrames;
        offsetFrames += framesPerPacket;
        status = d->encodePacket(frame, d->output);
        if (fromWaiting) {
            d->waiting.erase(d->waiting.begin(), d->waiting.begin() + std::ptrdiff_t(packetValues));
        }
        if (status != 0) {
            break;
        }
        // A packet decodes to the sound fed two packets before it (the codec's priming): it is stamped with the
        // time of that sound, so that a player plays it with the pictures of the same moment.
        std::int64_t const soundOffset = packetOffset - std::int64_t(decoderDelayFrames);
        d->hand(packet, timestampMs + soundOffset * 1000 / sampleRate);
    }
    if (inputFrames != 0) {
        d->waiting.insert(d->waiting.end(), input, input + inputFrames * channels);
    }
    d->lastTimestampMs = timestampMs;
    d->waitingOffset = offsetFrames;
    return status;
}

int AacEncoder::flush(ContainerPacketHandler const& packet)
{
    if (!d->context || d->flushed) {
        return AVERROR(EINVAL);
    }
    d->flushed = true;
    // The packets still to come continue the times of those before: each decodes to the sound fed two packets
    // before it.
    std::int64_t soundOffset = d->waitingOffset - std::int64_t(decoderDelayFrames);
    auto stamp = [&] {
        std::int64_t const ms = d->lastTimestampMs + soundOffset * 1000 / std::int64_t(d->rate);
        soundOffset += framesPerPacket;
        return ms;
    };
    if (std::size_t const last = waitingFrames(); last != 0) {
        int status = d->send(d->waiting.data(), unsigned(last));
        d->waiting.clear();
        if (status < 0) {
            return status;
        }
        status = d->receive(d->output);
        if (status == 0) {
            d->hand(packet, stamp());
        } else if (status != AVERROR(EAGAIN)) {
            return status;
        }
    }
    if (int const status = d->send(nullptr, 0); status < 0) {
        return status;
    }
    for (;;) {
        int const status = d->receive(d->output);
        if (status == AVERROR_EOF) {
            return 0;
        }
        if (status < 0) {
            return status;
        }
        d->hand(packet, stamp());
    }
}

std::size_t AacEncoder::waitingFrames() const
{
    return d->waiting.size() / d->channelCount;
}

int AacEncoder::Impl::encodePacket(float const* interleaved, std::vector<std::uint8_t>& out)
{
    out.clear();
    int status = send(interleaved, framesPerPacket);
    if (status < 0) {
        return status;
    }
    status = receive(out);
    // The encoder holding the frames for a later packet is no failure; nothing comes out this time.
    return status == AVERROR(EAGAIN) ? 0 : status;
}

int AacEncoder::Impl::send(float const* interleaved, unsigned int frames)
{
    if (!interleaved) {
        return avcodec_send_frame(context.get(), nullptr);
    }
    // A whole packet's room, so that a copy made here fits the next packet too.
    frame->nb_samples = int(framesPerPacket);
    if (int const status = av_frame_make_writable(frame.get()); status < 0) {
        return status;
    }
    frame->nb_samples = int(frames);
    for (unsigned int c = 0; c < channelCount; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->data[c]);
        for (unsigned int i = 0; i < frames; ++i) {
            plane[i] = interleaved[i * channelCount + c];
        }
    }
    frame->pts = nextPts;
    nextPts += frames;
    return avcodec_send_frame(context.get(), frame.get());
}

int AacEncoder::Impl::receive(std::vector<std::uint8_t>& out)
{
    int const status = avcodec_receive_packet(context.get(), packet.get());
    if (status < 0) {
        return status;
    }
    out.assign(packet->data, packet->data + packet->size);
    outputPts = packet->pts;
    outputFrames = packet->duration;
    av_packet_unref(packet.get());
    return 0;
}

unsigned int AacEncoder::maximumPacketSize() const
{
    return maximalPacketBitsPerChannel / 8 * d->channelCount;
}

std::vector<std::uint8_t> AacEncoder::audioSpecificConfig() const
{
    if (!d->context || !d->context->extradata) {
        return {};
    }
    return {d->context->extradata, d->context->extradata + d->context->extradata_size};
}

unsigned int AacEncoder::primingFrames() const
{
    return d->context ? unsigned(std::max(d->context->initial_padding, 0)) : 0;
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
