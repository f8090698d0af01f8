#include "core/media/encoder/aac_encoder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/audio_buffer.h"
#include "libcore/media/sample.h"
#include "platform/codec/aac_encoder.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace core::media::encoder {

namespace {

platform::codec::AacRateControl rateControlOf(AACBitrateType type)
{
    switch (type) {
    case AACBitrateType::LongTermAverage:
        return platform::codec::AacRateControl::LongTermAverage;
    case AACBitrateType::VariableConstrained:
        return platform::codec::AacRateControl::VariableConstrained;
    case AACBitrateType::Variable:
        return platform::codec::AacRateControl::Variable;
    default:
        return platform::codec::AacRateControl::Constant;
    }
}

} // namespace

struct AACEncoder::Impl
{
    explicit Impl(Callback* owner) : callback(owner), input(bufferFrames, channels, sampleRate) {}

    void setUpConverter(AACEncoderOptions const& options);
    void logEncoderError(int status);

    Callback* const callback;
    // Disposed of in the destructor under the encode lock; null afterwards.
    std::unique_ptr<platform::codec::AacEncoder> converter;
    // A standard mutex, whose hand-overs ThreadSanitizer sees (Qt's library is not built with it).
    mutable std::mutex encodeLock;
    core::media::AudioBuffer input;
    // The frames handed to the converter, and the packet it gives back.
    std::vector<float> scratch;
    std::vector<std::uint8_t> output;
    unsigned int requestedFrames = framesPerPacket;
};

AACEncoder::AACEncoder(Callback* callback, AACEncoderOptions options) : d(std::make_unique<Impl>(callback))
{
    d->setUpConverter(options);
    if (!d->converter->isOpen()) {
        qDebug() << "Can't fill description of AACEncoder!!!";
    }
}

AACEncoder::~AACEncoder()
{
    std::lock_guard<std::mutex> locker(d->encodeLock);
    d->converter.reset();
}

void AACEncoder::Impl::setUpConverter(AACEncoderOptions const& options)
{
    platform::codec::AacSettings settings;
    settings.rateControl = rateControlOf(options.bitrateType);
    settings.bitRate = options.bitRate;
    settings.vbrQuality = options.vbrQuality;
    if (settings.rateControl == platform::codec::AacRateControl::Variable) {
        qDebug().nospace() << "sound quality for VBR " << options.vbrQuality;
    }
    converter = std::make_unique<platform::codec::AacEncoder>();
    platform::codec::AacOpenResult const result = converter->open(settings);
    if (result.formatStatus != 0) {
        qDebug().nospace() << "AudioFormatGetProperty error: " << result.formatStatus;
    }
    if (result.createStatus != 0) {
        qDebug().nospace() << "AudioConverterNew error: " << result.createStatus;
    }
    if (!result.opened()) {
        qDebug() << "Can't create audio converter!!!";
        return;
    }
    if (result.rateStatus != 0) {
        // The converter keeps its own default rate or quality.
        qDebug().nospace() << "AudioConverterSetProperty error: " << result.rateStatus;
    }
    scratch.resize(std::size_t(framesPerPacket) * channels);
    output.reserve(converter->maximumPacketSize());
}

core::media::Codec AACEncoder::codec() const
{
    return core::media::Codec::AAC;
}

bool AACEncoder::isOpen() const
{
    std::lock_guard<std::mutex> locker(d->encodeLock);
    return d->converter && d->converter->isOpen();
}

std::uint32_t AACEncoder::bitRate() const
{
    std::lock_guard<std::mutex> locker(d->encodeLock);
    return d->converter ? d->converter->bitRate() : 0;
}

int AACEncoder::vbrQuality() const
{
    std::lock_guard<std::mutex> locker(d->encodeLock);
    return d->converter ? d->converter->vbrQuality() : -1;
}

void AACEncoder::Impl::logEncoderError(int status)
{
    VZ_LOG(P7::Warning, vz::log::Channel::Media) << "AAC encoder error: " << status;
}

bool AACEncoder::compress(core::media::Sample* sample)
{
    if (!sample) {
        return false;
    }
    std::lock_guard<std::mutex> locker(d->encodeLock);
    if (!d->converter) {
        return false;
    }
    auto const frames = unsigned(std::min<std::uint64_t>(sample->length() / (sizeof(float) * channels), UINT_MAX));
    if (frames != 0 && sample->data()) {
        d->input.write(reinterpret_cast<float const*>(sample->data()), frames);
    }
    // Where the oldest buffered frame lies from the sample's first frame: the frames that waited from earlier calls
    // count back, and a burst beyond the ring's second has lost its head. Each packet of the call starts a packet
    // further on, so no two packets share a time.
    std::int64_t offsetFrames = std::int64_t(frames) - std::int64_t(d->input.availableFrames());
    for (;;) {
        if (!d->converter->isOpen()) {
            d->logEncoderError(d->converter->encode(d->scratch.data(), d->output));
            return false;
        }
        if (d->input.availableFrames() < d->requestedFrames) {
            return false;
        }
        d->input.read(d->scratch.data(), d->requestedFrames);
        int const status = d->converter->encode(d->scratch.data(), d->output);
        if (status != 0) {
            d->logEncoderError(status);
            return false;
        }
        std::int64_t const packetOffset = offsetFrames;
        offsetFrames += d->requestedFrames;
        if (d->output.empty()) {
            continue;
        }
        auto* packet = new core::media::Sample(std::uint64_t(d->output.size()));
        std::memcpy(packet->data(), d->output.data(), d->output.size());
        packet->type = core::media::SampleType::EncodedAudio;
        // A packet decodes to the sound fed two packets before it (the codec's priming): it is stamped with the
        // time of that sound, so that a player plays it with the pictures of the same moment. The first two
        // packets of an encoder, its start-up, thus lie before its first sound.
        std::int64_t const soundOffset = packetOffset - std::int64_t(platform::codec::AacEncoder::decoderDelayFrames);
        packet->timestamp = sample->timestamp + std::chrono::milliseconds(soundOffset * 1000 / sampleRate);
        packet->duration = std::chrono::milliseconds(0);
        if (d->callback) {
            d->callback->onSample(packet);
        } else {
            delete packet;
        }
        if (d->input.availableFrames() < d->requestedFrames) {
            return true;
        }
    }
}

} // namespace core::media::encoder
