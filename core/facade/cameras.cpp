/*
 * Gives the interface the engine's camera explorer through value types of its own, copying formats
 * and offers field by field. Whether a format is valid, equals another or fits an offer is decided
 * by converting to the engine's types and asking them, so the two sides can't disagree. The
 * methods that need the explorer look it up on every call and, while it isn't initialized, answer
 * with an empty or default value or do nothing. Its signals are connected only in the constructor,
 * so they arrive only if the explorer was initialized before that.
 */
#include "core/facade/cameras.h"

#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/explorer.h"

#include <algorithm>
#include <chrono>

namespace core::facade {

namespace {

using core::media::camera::CameraCompatibilityInfo;
using core::media::camera::CameraFormatInfo;
// Named apart from the effects' explorer, which a unity batch may bring into the same scope.
using CameraExplorer = core::media::camera::Explorer;

// No capture device runs faster; a stored rate above it is damage, not a choice.
constexpr double kHighestStoredRate = 10000.0;

// Must mirror fromEngineFormat: a field missing here is lost on storing and is also ignored by
// isValid, == and accepts, which all compare through this copy.
CameraFormatInfo toEngineFormat(CameraFormat const& format)
{
    CameraFormatInfo info;
    info.resolution = format.resolution;
    info.fps = format.fps;
    info.colorSpace = format.pixelFormat;
    info.forceFormatLock = format.forceFormatLock;
    return info;
}

CameraFormat fromEngineFormat(CameraFormatInfo const& info)
{
    CameraFormat format;
    format.resolution = info.resolution;
    format.fps = info.fps;
    format.pixelFormat = info.colorSpace;
    format.forceFormatLock = info.forceFormatLock;
    return format;
}

// offers() makes the reverse copy inline, so a new field has to be added in both places.
CameraCompatibilityInfo toEngineOffer(CameraOffer const& offer)
{
    CameraCompatibilityInfo info;
    info.resolution = offer.resolution;
    info.colorSpace = offer.pixelFormat;
    info.fpsSet = offer.rates;
    return info;
}

// Null until the explorer is initialized; every caller checks for that.
CameraExplorer* camerasExplorer()
{
    return CameraExplorer::isInitialized() ? CameraExplorer::instance() : nullptr;
}

} // namespace

bool CameraFormat::isValid() const
{
    return toEngineFormat(*this).isValid();
}

// Sets only the lock flag and leaves the other fields at their defaults; storedFormat uses it to
// drop a damaged format yet keep the user's lock.
CameraFormat CameraFormat::automatic(bool forceFormatLock)
{
    CameraFormat format;
    format.forceFormatLock = forceFormatLock;
    return format;
}

bool CameraFormat::operator==(CameraFormat const& other) const
{
    return toEngineFormat(*this) == toEngineFormat(other);
}

bool CameraOffer::isValid() const
{
    return toEngineOffer(*this).isValid();
}

bool CameraOffer::accepts(CameraFormat const& format) const
{
    return toEngineOffer(*this).compatibleFormat(toEngineFormat(format));
}

class Cameras::Impl
{
public:
    explicit Impl(core::Core& engineRoot) : root(engineRoot) {}

    core::Core& root;
};

Cameras::Cameras(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    qRegisterMetaType<CameraFormat>("core::facade::CameraFormat");
    if (CameraExplorer* const explorer = camerasExplorer()) {
        // The explorer lives on this thread and reports its hubs' news on it.
        connect(explorer, &CameraExplorer::currentCameraFormatChanged, this, &Cameras::actualFormatChanged);
        connect(explorer, &CameraExplorer::syntheticVideoDelayChanged, this, &Cameras::delayChanged);
    }
}

Cameras::~Cameras() = default;

// An empty list means either no explorer or no formats reported for the camera.
std::vector<CameraOffer> Cameras::offers(QString const& camera) const
{
    std::vector<CameraOffer> offers;
    CameraExplorer const* const explorer = camerasExplorer();
    if (!explorer)
        return offers;
    for (CameraCompatibilityInfo const& info : explorer->cameraCompatibilities(camera)) {
        CameraOffer offer;
        offer.resolution = info.resolution;
        offer.pixelFormat = info.colorSpace;
        offer.rates = info.fpsSet;
        offers.push_back(offer);
    }
    return offers;
}

// The replacement is made only in the answer; the explorer keeps what it stored. A rate of 10000
// passes, while 20000 with the lock set comes back as automatic(true).
CameraFormat Cameras::storedFormat(QString const& camera) const
{
    CameraExplorer const* const explorer = camerasExplorer();
    if (!explorer)
        return CameraFormat();
    CameraFormat const stored = fromEngineFormat(explorer->cameraFormat(camera));
    // Rates that are not numbers fail isValid already; a huge one would overflow every whole-number comparison.
    if (!stored.isValid() || !(stored.fps <= kHighestStoredRate))
        return CameraFormat::automatic(stored.forceFormatLock);
    return stored;
}

// Passed on as the explorer reports it, without storedFormat's screening.
CameraFormat Cameras::actualFormat(QString const& camera) const
{
    CameraExplorer const* const explorer = camerasExplorer();
    return explorer ? fromEngineFormat(explorer->actualCameraFormat(camera)) : CameraFormat();
}

// The rate ceiling is applied on reading, not here. False covers both a missing explorer and its
// refusal.
bool Cameras::storeFormat(QString const& camera, CameraFormat const& format)
{
    CameraExplorer* const explorer = camerasExplorer();
    return explorer && explorer->setCameraFormat(camera, toEngineFormat(format));
}

void Cameras::reopen(QString const& camera)
{
    if (CameraExplorer* const explorer = camerasExplorer())
        explorer->reconnectCamera(camera);
}

std::int64_t Cameras::delayMs(QString const& camera) const
{
    CameraExplorer const* const explorer = camerasExplorer();
    return explorer ? explorer->syntheticVideoDelay(camera).count() : 0;
}

void Cameras::setDelayMs(QString const& camera, std::int64_t delayMs)
{
    CameraExplorer* const explorer = camerasExplorer();
    if (!explorer)
        return;
    // With the limits 0 and maximum, -50 becomes 0 and maximum + 1 becomes maximum. The explicit
    // type is needed because the literal 0 is an int and deduction would conflict.
    std::int64_t const clamped = std::clamp<std::int64_t>(delayMs, 0, maximalDelayMs());
    explorer->setSyntheticVideoDelay(camera, std::chrono::milliseconds(clamped));
}

std::int64_t Cameras::maximalDelayMs()
{
    return CameraExplorer::maximalSyntheticVideoDelay().count();
}

} // namespace core::facade

#include "moc_cameras.cpp"
