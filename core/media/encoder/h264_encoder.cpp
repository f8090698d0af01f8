#include "core/media/encoder/h264_encoder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "platform/codec/h264_encoder.h"

#include <QDebug>

#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

namespace core::media::encoder {

namespace {

// No two key frames further apart than this, so that a viewer joining the broadcast waits at most that long.
constexpr double keyFrameDistanceSeconds = 2.0;

char const* propertyFailure(platform::codec::H264Property property)
{
    using platform::codec::H264Property;
    switch (property) {
    case H264Property::AllowFrameReordering:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_AllowFrameReordering failed";
    case H264Property::RealTime:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_RealTime failed";
    case H264Property::MaxKeyFrameInterval:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_MaxKeyFrameInterval failed";
    case H264Property::MaxKeyFrameIntervalDuration:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_MaxKeyFrameIntervalDuration failed";
    case H264Property::MaxFrameDelayCount:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_MaxFrameDelayCount failed";
    case H264Property::ExpectedFrameRate:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_ExpectedFrameRate failed";
    case H264Property::AverageBitRate:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_AverageBitRate failed";
    case H264Property::ProfileLevel:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_ProfileLevel failed";
    case H264Property::EntropyMode:
        return "VTSessionSetProperty: kVTCompressionPropertyKey_H264EntropyMode failed";
    }
    return "VTSessionSetProperty failed";
}

} // namespace

struct H264Encoder::Impl
{
    Impl(Callback* owner, unsigned int w, unsigned int h, unsigned int rate, unsigned int fps)
        : callback(owner), width(w), height(h), bitRate(rate), frameRate(fps),
          session([this](platform::codec::H264AccessUnit&& unit) { onEncoded(std::move(unit)); },
                  [](platform::codec::H264Failure failure) { onFailure(failure); })
    {}

    void resetCompressionSession(std::vector<std::string> const& encoderIds);
    bool decideKeyFrame(double time);
    void raiseLastKeyFrameTime(double time);
    void onEncoded(platform::codec::H264AccessUnit&& unit);
    static void onFailure(platform::codec::H264Failure failure);

    Callback* const callback;
    unsigned int const width;
    unsigned int const height;
    unsigned int const bitRate;
    unsigned int const frameRate;
    // The fields below, but the last key-frame time, belong to compress().
    int framesSinceForcedKeyFrame = 0;
    // Guarded by the key-frame lock: compress() raises it when it asks for a key frame, the output when one comes.
    double lastKeyFrameTime = 0.0;
    double lastFrameTime = -1.0;
    // A standard mutex, whose hand-overs ThreadSanitizer sees (Qt's library is not built with it).
    std::mutex keyFrameLock;
    // Last, so that its thread has stopped before the fields its output uses go.
    platform::codec::H264Encoder session;
};

H264Encoder::H264Encoder(Callback* callback, unsigned int width, unsigned int height, unsigned int bitRate,
                         unsigned int frameRate)
    : H264Encoder(callback, width, height, bitRate, frameRate, defaultEncoderIds())
{}

H264Encoder::H264Encoder(Callback* callback, unsigned int width, unsigned int height, unsigned int bitRate,
                         unsigned int frameRate, std::vector<std::string> encoderIds)
    : d(std::make_unique<Impl>(callback, width, height, bitRate, frameRate))
{
    d->resetCompressionSession(encoderIds);
}

H264Encoder::~H264Encoder() = default;

std::vector<std::string> H264Encoder::defaultEncoderIds()
{
    return {"libx264"};
}

core::media::Codec H264Encoder::codec() const
{
    return core::media::Codec::H264;
}

bool H264Encoder::hasSession() const
{
    return d->session.isOpen();
}

void H264Encoder::Impl::resetCompressionSession(std::vector<std::string> const& encoderIds)
{
    platform::codec::H264Settings settings;
    // Beyond the int range the encoder refuses the size like any other it cannot code.
    settings.width = width <= unsigned(INT_MAX) ? int(width) : -1;
    settings.height = height <= unsigned(INT_MAX) ? int(height) : -1;
    settings.bitRate = bitRate;
    settings.frameRate = frameRate;
    for (std::string const& id : encoderIds) {
        VZ_LOG(P7::Info, vz::log::Channel::Media)
            << "Attempt to create H264 encoder with id: " << QString::fromStdString(id);
        platform::codec::H264OpenResult const result = session.open(id, settings);
        if (result.outcome == platform::codec::H264OpenResult::Opened) {
            for (platform::codec::H264Property property : result.refused) {
                VZ_LOG(P7::Warning, vz::log::Channel::Media) << propertyFailure(property);
            }
            return;
        }
        if (result.outcome == platform::codec::H264OpenResult::EncoderNotFound) {
            VZ_LOG(P7::Warning, vz::log::Channel::Media)
                << "H.264 Encoder: Failed to find encoder " << QString::fromStdString(id);
        } else {
            VZ_LOG(P7::Error, vz::log::Channel::Media)
                << "H.264 Encoder: Failed to create compression session with hardware encoder, status: "
                << result.status << " ("
                << QString::fromStdString(platform::codec::H264Encoder::errorText(result.status)) << ")";
        }
    }
    if (callback) {
        callback->onError();
    }
}

bool H264Encoder::compress(core::media::Sample* sample)
{
    if (!sample) {
        qDebug() << "VTCompressionSession: frame is null";
        return false;
    }
    platform::codec::H264Picture picture;
    if (sample->image) {
        QImage const& image = sample->image->image();
        if (image.depth() == 32) {
            picture.bgra = image.constBits();
            picture.stride = image.bytesPerLine();
            picture.width = image.width();
            picture.height = image.height();
            // The frame is kept, not copied, until the encoder has taken its pixels.
            picture.owner = sample->image;
        }
    } else if (sample->data() && sample->width > 0 && sample->height > 0 &&
               sample->length() / 4 / std::uint64_t(sample->width) >= std::uint64_t(sample->height)) {
        // The sample is the caller's and goes when compress returns, so its bytes are copied for the encoder.
        std::size_t const bytes = std::size_t(sample->width) * std::size_t(sample->height) * 4;
        auto copy = std::make_shared<std::vector<std::uint8_t>>(sample->data(), sample->data() + bytes);
        picture.bgra = copy->data();
        picture.stride = sample->width * 4;
        picture.width = sample->width;
        picture.height = sample->height;
        picture.owner = std::move(copy);
    }
    if (!picture.bgra || picture.width != int(d->width) || picture.height != int(d->height)) {
        qDebug() << "VTCompressionSession: CVPixelBuffer error";
        return false;
    }
    picture.timestampMs = sample->timestamp.count();
    double const time = double(picture.timestampMs) / 1000.0;
    picture.forceKeyFrame = d->decideKeyFrame(time);

    switch (d->session.encode(std::move(picture))) {
    case platform::codec::H264Encoder::Queued::Accepted:
        return true;
    case platform::codec::H264Encoder::Queued::DroppedOldest:
        qDebug() << "framed dropped!";
        return true;
    case platform::codec::H264Encoder::Queued::Refused:
        break;
    }
    qDebug() << "VTCompressionSession: VTCompressionSessionEncodeFrame error";
    return false;
}

bool H264Encoder::Impl::decideKeyFrame(double time)
{
    ++framesSinceForcedKeyFrame;
    bool force = false;
    if (lastFrameTime >= 0) {
        // The frame after this one is expected as far ahead as this one came after the last: if that one would be
        // too far from the last key frame, this one is made the key frame.
        double const next = time + (time - lastFrameTime);
        std::lock_guard<std::mutex> locker(keyFrameLock);
        force = next - lastKeyFrameTime >= keyFrameDistanceSeconds;
    }
    if (!force && framesSinceForcedKeyFrame >= int(2 * frameRate)) {
        force = true;
    }
    lastFrameTime = time;
    if (force) {
        framesSinceForcedKeyFrame = 0;
        raiseLastKeyFrameTime(time);
    }
    return force;
}

void H264Encoder::Impl::raiseLastKeyFrameTime(double time)
{
    std::lock_guard<std::mutex> locker(keyFrameLock);
    if (time > lastKeyFrameTime) {
        lastKeyFrameTime = time;
    }
}

void H264Encoder::Impl::onEncoded(platform::codec::H264AccessUnit&& unit)
{
    if (unit.keyFrame) {
        raiseLastKeyFrameTime(double(unit.timestampMs) / 1000.0);
    }
    if (!callback) {
        qDebug() << "VTCompressionSession: can't outputCallbackRefCon";
        return;
    }
    auto* sample = new core::media::Sample(std::uint64_t(unit.annexB.size()));
    std::memcpy(sample->data(), unit.annexB.data(), unit.annexB.size());
    sample->type = core::media::SampleType::EncodedVideo;
    sample->timestamp = std::chrono::milliseconds(unit.timestampMs);
    sample->duration = std::chrono::milliseconds(0);
    // Encoded output carries no picture, so no size either; the broadcaster takes the size from its options.
    sample->width = 0;
    sample->height = 0;
    callback->onSample(sample);
}

void H264Encoder::Impl::onFailure(platform::codec::H264Failure failure)
{
    if (failure == platform::codec::H264Failure::Encode) {
        qDebug() << "VTCompressionSession: VTCompressionSessionEncodeFrame error";
    } else {
        qDebug() << "VTCompressionSession: encodeFrameCallback called error";
    }
}

} // namespace core::media::encoder
