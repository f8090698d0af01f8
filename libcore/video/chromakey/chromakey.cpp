/*
 * Keeps the state of a chroma key and uses it to key frames on the CPU. Setters, loading and
 * resetting all pass through the change functions of Impl, which alter the state under the mutex,
 * release it, then write to the store and emit the signal. A change does not rebuild the engine,
 * blurrer or scratch picture itself. It drops them, and the next apply makes new ones from the
 * state it finds. Automatic set-up is deferred in the same way: a request is an atomic flag that
 * apply or autosetupByImage consumes when it has a picture to look at.
 */
#include "libcore/video/chromakey/chromakey.h"

#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_gpu_engine.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"
#include "libcore/video/virtual_background/video_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace core::video::chromakey {

namespace {

// Loading and saving must use the same key texts; renaming one leaves values already stored under
// the old name unread.
QString const setupModeKey = QStringLiteral("chromakey_setup_mode");
QString const algorithmKey = QStringLiteral("current_algorithm_type_name");
QString const algorithmSettingsKey = QStringLiteral("current_algorithm_settings");
QString const blurRadiusKey = QStringLiteral("chromakey_blur_filter_radius");

// Serves twice: as the ceiling for the user's radius, and as the fixed radius autosetupByImage
// smooths with.
unsigned int const maxBlurRadius = 5;
unsigned int const defaultBlurRadius = 4;
std::chrono::milliseconds const setupRetryInterval{1000};

// Gives null for an empty slot and for a settings object without set-up support, so callers test
// the result once. The pointer is borrowed: it is valid while some shared pointer to the object
// lives.
ISetupable* setupable(std::shared_ptr<IAlgorithmSettings> const& settings)
{
    return dynamic_cast<ISetupable*>(settings.get());
}

// A cross-cast, since IAlgorithmSettings itself is not used for storing. Null means the object
// cannot be saved or linked, and callers then skip that step.
core::AppSettingsObject* storable(std::shared_ptr<IAlgorithmSettings> const& settings)
{
    return dynamic_cast<core::AppSettingsObject*>(settings.get());
}

} // namespace

// The change functions take a save flag because the same path serves user actions, which are
// stored, and construction and loading, which must not write back what they have just set or read.
struct Chromakey::Impl
{
    Impl(Chromakey* o, core::video::ICore* videoCore) : owner(o), core(videoCore), pipette(videoCore) {}

    // Under the lock.
    std::shared_ptr<IAlgorithmSettings> currentSettings() const
    {
        // Tests for yuv_ellipsoid alone, so an algorithm value outside the enumeration falls to
        // the HSL slot, matching ensureCurrentSettings. The result may be null.
        return algorithm == AlgorithmType::yuv_ellipsoid ? yuvSettings : hslSettings;
    }
    bool currentSettingsValid() const
    {
        // The temporary shared pointer is gone after this statement; the raw pointer stays good
        // because the slot still owns the object and the caller holds the lock.
        auto const* current = setupable(currentSettings());
        return current && current->isValid();
    }
    // The pipette runs when all three conditions hold. Callers evaluate this under the lock after
    // changing one of them, and pass the result to the pipette once the lock is released.
    bool pipetteWanted() const { return enabled && pipetteActivated && setupMode == SetupMode::picker; }

    // Under the lock: the current algorithm's settings object, made when it is missing. An algorithm other than
    // the two uses the HSL slot.
    void ensureCurrentSettings()
    {
        if (algorithm == AlgorithmType::yuv_ellipsoid) {
            if (!yuvSettings)
                yuvSettings = yuv_ellipsoid::Settings::create();
        } else if (!hslSettings) {
            hslSettings = hsl::Settings::create();
        }
    }

    // Under the lock; null (with the error logged) when the current algorithm has no settings object of its kind.
    std::shared_ptr<ICPUEngine> makeEngine() const
    {
        // Unlike currentSettings, this compares both algorithms by name, so a value outside the
        // enumeration gets no engine and apply then leaves the frame alone.
        if (algorithm == AlgorithmType::hsl_keying)
            return makeHSLKeyingEngine();
        if (algorithm == AlgorithmType::yuv_ellipsoid)
            return makeYUVEllipsoidEngine();
        return {};
    }
    std::shared_ptr<ICPUEngine> makeHSLKeyingEngine() const
    {
        auto settings = std::dynamic_pointer_cast<hsl::ISettings>(hslSettings);
        if (!settings) {
            logMissingSettings();
            return {};
        }
        // The engine shares ownership of the settings object. That is why replacing the object in
        // a slot must also drop the engine, or keying would go on with the old one.
        return std::make_shared<hsl::CPUEngine>(std::move(settings));
    }
    std::shared_ptr<ICPUEngine> makeYUVEllipsoidEngine() const
    {
        auto settings = std::dynamic_pointer_cast<yuv_ellipsoid::ISettings>(yuvSettings);
        if (!settings) {
            logMissingSettings();
            return {};
        }
        return std::make_shared<yuv_ellipsoid::CPUEngine>(std::move(settings));
    }
    static void logMissingSettings()
    {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Required algorithm settings pointer is invalid";
    }

    // With force, the change is carried out even for the algorithm already active, and both
    // settings objects are replaced by fresh ones. Without it, choosing the active algorithm does
    // nothing: no store write and no signal.
    void changeAlgorithm(AlgorithmType type, bool save, bool force)
    {
        std::shared_ptr<IAlgorithmSettings> current;
        {
            std::lock_guard<std::mutex> locker(lock);
            if (type == algorithm && !force)
                return;
            algorithm = type;
            engine.reset();
            if (force) {
                // Both slots are emptied but ensureCurrentSettings fills just the current one. The
                // other algorithm's object is made when that algorithm is first chosen.
                yuvSettings.reset();
                hslSettings.reset();
            }
            ensureCurrentSettings();
            // Settings without a valid set-up cannot key yet, so a set-up is queued for the next
            // frame. A disabled key skips this; setEnabled makes the same check when the key is
            // switched on.
            if (enabled && setupMode == SetupMode::autosetup && !currentSettingsValid())
                autosetupRequested = true;
            // Copied under the lock so that storing works on the object belonging to this change,
            // even if another change follows at once.
            current = currentSettings();
        }
        if (save)
            storeAlgorithm(type, current);
        // Emitted after the lock is released: the mutex is not recursive, and a directly connected
        // slot that calls currentAlgorithmType would otherwise deadlock.
        emit owner->algorithmChanged();
    }

    // Records the algorithm and the link to its settings object; a failure leaves the in-memory state as it is.
    void storeAlgorithm(AlgorithmType type, std::shared_ptr<IAlgorithmSettings> const& current)
    {
        owner->setValue(algorithmKey, algorithmTypeToString(type));
        // A settings object that cannot be stored ends the work here, with the algorithm's name
        // already written.
        auto* object = storable(current);
        if (!object)
            return;
        // Only the link is recorded here; the values are written by the settings object's own setters.
        if (!object->save(false)) {
            // Without a successful save there is no dependable ID to link, so the link is left as
            // it was.
            VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Failure to save chromakey algorithm";
            return;
        }
        if (!owner->setObjectID(algorithmSettingsKey, object->ID(), false))
            VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Failure to save chromakey algorithm object's ID";
    }

    // Adjusts the settings of both algorithms, not just the active one, so that a later algorithm
    // switch finds the other object already matching the mode. Setting the present mode again
    // changes nothing and emits nothing.
    void changeSetupMode(SetupMode mode, bool save)
    {
        std::shared_ptr<IAlgorithmSettings> both[2];
        std::shared_ptr<IAlgorithmSettings> current;
        bool pipetteOn = false;
        {
            std::lock_guard<std::mutex> locker(lock);
            if (mode == setupMode)
                return;
            setupMode = mode;
            both[0] = yuvSettings;
            both[1] = hslSettings;
            current = currentSettings();
            pipetteOn = pipetteWanted();
        }
        pipette.setEnabled(pipetteOn);
        for (auto const& settings : both) {
            // A slot whose algorithm has not been used yet is null and is skipped.
            auto* object = setupable(settings);
            if (!object)
                continue;
            if (mode == SetupMode::picker) {
                // Going to the picker re-applies the colours picked so far; going to autosetup, in
                // the other branch, tries to bring back the last automatic result. A fresh set-up
                // is requested when the active algorithm has no such result and the key is
                // enabled. The adjust call stands first in that condition so that it also runs for
                // the inactive object.
                object->adjustByPickedColors();
            } else if (!object->adjustByLastAutosetup() && settings == current && enabled) {
                autosetupRequested = true;
            }
        }
        if (save)
            owner->setValue(setupModeKey, setupModeToName(mode));
        emit owner->setupModeChanged();
    }

    void changeBlurRadius(unsigned int radius, bool save)
    {
        // Clamped before the comparison: with 5 in use, a request for 9 becomes 5, equals the
        // present value and returns without a store write or a signal.
        radius = std::min(radius, maxBlurRadius);
        {
            std::lock_guard<std::mutex> locker(lock);
            if (radius == blurRadius)
                return;
            blurRadius = radius;
            // Rebuilt for the new radius by the next frame.
            blurrer.reset();
            // Dropped with the blurrer so that a radius of 0 does not keep a frame-sized picture
            // in memory.
            scratch.reset();
        }
        if (save)
            owner->setValue(blurRadiusKey, radius);
        emit owner->blurRadiusChanged();
    }

    // Checks the mode again because a colour may be delivered after the user has left the picker;
    // such a colour is ignored. The settings object is called without the lock.
    void onColorPicked(QColor const& color)
    {
        std::shared_ptr<IAlgorithmSettings> current;
        {
            std::lock_guard<std::mutex> locker(lock);
            if (setupMode != SetupMode::picker)
                return;
            current = currentSettings();
        }
        if (auto* object = setupable(current))
            object->onColorPicked(color);
    }

    // A plain back pointer: the owner holds this object, so it outlives it.
    Chromakey* const owner;
    core::video::ICore* const core;
    // A standard mutex rather than Qt's, so that ThreadSanitizer sees what it orders.
    mutable std::mutex lock;
    // Written under the lock together with the caches that depend on it, and atomic so that
    // isEnabled and setCurParams can read it without locking.
    std::atomic<bool> enabled{false};
    SetupMode setupMode = defaultSetupMode();
    AlgorithmType algorithm = defaultAlgorithmType();
    // One slot for each algorithm, so switching back and forth keeps the settings of both. A slot
    // stays null until its algorithm is chosen or an object is installed.
    std::shared_ptr<IAlgorithmSettings> yuvSettings;
    std::shared_ptr<IAlgorithmSettings> hslSettings;
    // The user's wish, kept apart from whether the pipette really runs; see pipetteWanted.
    bool pipetteActivated = false;
    unsigned int blurRadius = defaultBlurRadius;
    // Set from several places, some without the lock. apply takes it with an exchange, so one
    // request leads to one set-up.
    std::atomic<bool> autosetupRequested{false};
    Pipette pipette;
    // Caches of the software keying, dropped on a change and rebuilt by the next frame.
    std::shared_ptr<ICPUEngine> engine;
    std::shared_ptr<utils::ARGBBlurrer> blurrer;
    // Holds the blurred copy of the frame in ARGB32, sized to the last frame keyed with a blur.
    std::shared_ptr<QImage> scratch;
    std::shared_ptr<virtual_background::VideoSource> backgroundSource;
    // When apply last ran an automatic set-up; the render thread's, under the lock.
    std::chrono::steady_clock::time_point lastSetup;
};

// Forces the default algorithm in. The member already holds that value, so an unforced change
// would return before a settings object was made. Nothing is written to the store.
Chromakey::Chromakey(core::video::ICore* core) : d(std::make_unique<Impl>(this, core))
{
    // The static makes the registration run once per process; Qt needs it to carry the type
    // through queued connections by name.
    static int const registered = qRegisterMetaType<AlgorithmType>("core::video::chromakey::AlgorithmType");
    Q_UNUSED(registered)
    d->changeAlgorithm(defaultAlgorithmType(), false, true);
    // With this as the context object, a colour signalled on another thread is handled in the
    // key's own thread.
    connect(&d->pipette, &Pipette::colorPicked, this, [this](QColor const& color) { d->onColorPicked(color); });
}

Chromakey::~Chromakey()
{
    // The source may hold a playing movie; it and the caches go before the pipette and the settings.
    d->backgroundSource.reset();
    d->scratch.reset();
    d->blurrer.reset();
    d->engine.reset();
}

// Switching off frees the caches in the same locked step that clears the flag. From this follows a
// rule apply relies on: an engine exists only while the key is enabled.
void Chromakey::setEnabled(bool enabled)
{
    bool pipetteOn = false;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        if (enabled == d->enabled)
            return;
        d->enabled = enabled;
        if (!enabled) {
            d->blurrer.reset();
            d->scratch.reset();
            d->engine.reset();
        }
        if (enabled && d->setupMode == SetupMode::autosetup && !d->currentSettingsValid())
            d->autosetupRequested = true;
        // Worked out here because switching the key on must also start a pipette that was
        // activated while the key was off, and switching it off must stop it.
        pipetteOn = d->pipetteWanted();
    }
    d->pipette.setEnabled(pipetteOn);
    emit enabledChanged();
}

bool Chromakey::isEnabled() const
{
    return d->enabled;
}

void Chromakey::setBlurRadius(unsigned int radius)
{
    d->changeBlurRadius(radius, true);
}

unsigned int Chromakey::blurRadius() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->blurRadius;
}

void Chromakey::setAlgorithmType(AlgorithmType type)
{
    d->changeAlgorithm(type, true, false);
}

AlgorithmType Chromakey::currentAlgorithmType() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->algorithm;
}

std::shared_ptr<IAlgorithmSettings> Chromakey::currentAlgorithmSettings() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    // For a value outside the enumeration the caller gets null, although the key itself falls back
    // to the HSL slot internally.
    if (d->algorithm != AlgorithmType::yuv_ellipsoid && d->algorithm != AlgorithmType::hsl_keying)
        return {};
    return d->currentSettings();
}

void Chromakey::setSetupMode(SetupMode mode)
{
    d->changeSetupMode(mode, true);
}

SetupMode Chromakey::setupMode() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->setupMode;
}

// The mode is reset first, so changeAlgorithm already sees the default mode when it decides
// whether its fresh settings need an automatic set-up. The forced algorithm change emits its
// signal even if nothing differed, while the other two stay silent when their value is already the
// default.
void Chromakey::reset()
{
    d->changeSetupMode(defaultSetupMode(), true);
    d->changeAlgorithm(defaultAlgorithmType(), true, true);
    d->changeBlurRadius(defaultBlurRadius, true);
}

// Clears what one set-up mode has gathered, in both algorithms, without switching modes. If that
// mode is not the active one, the work ends after the clearing and the keying in use is not
// touched.
void Chromakey::resetSetupMode(SetupMode mode)
{
    std::shared_ptr<IAlgorithmSettings> both[2];
    bool current = false;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        both[0] = d->yuvSettings;
        both[1] = d->hslSettings;
        current = mode == d->setupMode;
    }
    for (auto const& settings : both) {
        if (auto* object = setupable(settings))
            mode == SetupMode::autosetup ? object->resetAutosetup() : object->resetPickedColors();
    }
    if (!current)
        return;
    if (mode == SetupMode::autosetup) {
        // The new set-up needs a picture, so it waits for the next frame. While the key is
        // disabled apply returns before taking the flag, and the request stays pending.
        d->autosetupRequested = true;
        return;
    }
    // Picker settings need no picture: they are worked out again at once from the now cleared
    // colours.
    for (auto const& settings : both) {
        if (auto* object = setupable(settings))
            object->adjustByPickedColors();
    }
}

void Chromakey::setPipetteActivated(bool activated)
{
    bool pipetteOn = false;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        // Remembered even when the key is disabled or in autosetup mode, so the pipette starts as
        // soon as the other conditions come true.
        d->pipetteActivated = activated;
        pipetteOn = d->pipetteWanted();
    }
    d->pipette.setEnabled(pipetteOn);
}

bool Chromakey::isPipetteActivated() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->pipetteActivated;
}

void Chromakey::requestAutosetup()
{
    d->autosetupRequested = true;
}

bool Chromakey::isAutosetupRequired() const
{
    return d->autosetupRequested;
}

void Chromakey::setCurParams(IGPUEngine* engine) const
{
    if (!engine || !d->enabled)
        return;
    std::shared_ptr<IAlgorithmSettings> settings;
    unsigned int radius = 0;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        settings = d->currentSettings();
        radius = d->blurRadius;
    }
    // The painter is called unlocked: a concurrent algorithm change only drops the key's own reference.
    if (!settings)
        return;
    // Passed by reference; the local shared pointer keeps the object alive for the length of the
    // call.
    engine->setAlgorithmSettings(*settings);
    engine->setBlurRadius(radius);
}

void Chromakey::installAlgorithmSettings(std::shared_ptr<IAlgorithmSettings> settings)
{
    if (!settings)
        return;
    std::lock_guard<std::mutex> locker(d->lock);
    // The type is read before the move, which empties the pointer. Installing does not change the
    // active algorithm and emits no signal.
    if (settings->algorithmType() == AlgorithmType::yuv_ellipsoid)
        d->yuvSettings = std::move(settings);
    else
        d->hslSettings = std::move(settings);
    // Dropped whichever slot was filled. If it was the inactive one, the cost is one rebuild on
    // the next frame.
    d->engine.reset();
}

// The pipette is a member of the key, so callers must not delete it or use it after the key is
// gone.
Pipette* Chromakey::pipette() const
{
    return &d->pipette;
}

void Chromakey::autosetupByImage(QImage const& image)
{
    if (image.isNull())
        return;
    // Cleared before the work starts, so that a request arriving during the set-up survives and
    // leads to another one.
    d->autosetupRequested = false;
    std::shared_ptr<IAlgorithmSettings> settings;
    unsigned int radius = 0;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        if (d->setupMode != SetupMode::autosetup)
            return;
        settings = d->currentSettings();
        radius = d->blurRadius;
    }
    auto* object = setupable(settings);
    if (!object)
        return;
    // Both branches give a picture of its own memory in ARGB32. The blur below writes in place,
    // and the caller's picture must not change.
    QImage copy = image.format() == QImage::Format_ARGB32 ? image.copy() : image.convertToFormat(QImage::Format_ARGB32);
    // The set-up always looks at a strongly smoothed picture when the key blurs at all.
    if (radius != 0 && !copy.isNull()) {
        // A local blurrer, not the cached one: apply may be using that on the render thread, and a
        // blurrer serves one thread at a time. A user radius of 1 still smooths with 5 here.
        utils::ARGBBlurrer blurrer{int(maxBlurRadius)};
        blurrer.blur(copy, copy);
    }
    object->autosetup(copy);
}

std::shared_ptr<core::media::IVideoSample> Chromakey::currentBackgroundSample() const
{
    std::shared_ptr<virtual_background::VideoSource> source;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        source = d->backgroundSource;
    }
    // Decoding or rebuilding the picture runs outside the lock; the source serialises it.
    return source ? source->currentSample() : nullptr;
}

void Chromakey::setBackgroundSource(std::shared_ptr<virtual_background::VideoSource> source)
{
    std::shared_ptr<virtual_background::VideoSource> previous;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        previous = std::exchange(d->backgroundSource, std::move(source));
    }
    // When this held the last reference, the previous source (and its movie) ends here, unlocked.
}

void Chromakey::apply(core::misc::ThreadContext* threadContext, QImage* image)
{
    if (!image || image->isNull())
        return;
    std::shared_ptr<ICPUEngine> engine;
    std::shared_ptr<utils::ARGBBlurrer> blurrer;
    std::shared_ptr<QImage> scratch;
    std::shared_ptr<IAlgorithmSettings> settings;
    std::shared_ptr<virtual_background::VideoSource> source;
    bool runSetup = false;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        // Built lazily, so that algorithm changes cost nothing until a frame arrives. An engine
        // already present implies an enabled key, which is why the test below needs no second look
        // at the flag.
        if (!d->engine && d->enabled)
            d->engine = d->makeEngine();
        if (!d->engine)
            return;
        engine = d->engine;
        if (!d->blurrer && d->blurRadius != 0)
            d->blurrer = std::make_shared<utils::ARGBBlurrer>(int(d->blurRadius));
        // A frame of another size needs a new scratch picture, since the blurrer refuses source
        // and destination of different sizes.
        if (d->blurrer && (!d->scratch || d->scratch->size() != image->size())) {
            auto made = std::make_shared<QImage>(image->size(), QImage::Format_ARGB32);
            // A failed allocation keeps none: the engine then keys from the frame itself.
            d->scratch = made->isNull() ? nullptr : std::move(made);
        }
        blurrer = d->blurrer;
        scratch = d->scratch;
        // The exchange comes first in the condition, so a request is used up even in picker mode
        // instead of lingering until the mode changes back.
        runSetup = d->autosetupRequested.exchange(false) && d->setupMode == SetupMode::autosetup;
        // A set-up that found no screen (say on the frames before the layer's picture has loaded) leaves the key
        // without a valid set-up; it is tried again on a later frame, once a second, until one succeeds.
        auto const now = std::chrono::steady_clock::now();
        if (!runSetup && d->setupMode == SetupMode::autosetup && !d->currentSettingsValid() &&
            now - d->lastSetup >= setupRetryInterval)
            runSetup = true;
        // Requested set-ups restart the interval too. After one that fails at second 10, the next
        // unrequested attempt comes at second 11 or later.
        if (runSetup)
            d->lastSetup = now;
        source = d->backgroundSource;
        settings = d->currentSettings();
    }
    // The caches are this thread's alone between changes: a change only drops the key's references to them.
    QImage const* keySource = image;
    // When the blur cannot run, for instance on a frame that is not 32 bits per pixel, the key is
    // taken from the unblurred frame.
    if (blurrer && scratch && blurrer->blur(*scratch, *image))
        keySource = scratch.get();
    // Done before keying and on the same picture the engine receives, so the colours measured are
    // the colours keyed.
    if (runSetup) {
        if (auto* object = setupable(settings))
            object->autosetup(*keySource);
    }
    engine->apply(threadContext, image, *keySource);
    if (!source)
        return;
    std::shared_ptr<core::media::IVideoSample> const background = source->currentSample();
    // Painting needs a picture in main memory. An empty sample or one of another kind, such as a
    // texture, fails the cast and leaves the keyed frame without a background.
    auto const* picture = dynamic_cast<core::media::ImageSample const*>(background.get());
    if (!picture || picture->image().isNull())
        return;
    QPainter painter(image);
    // Draws beneath what is already there, in proportion to its transparency: a pixel keyed to
    // alpha 0 shows the background alone, one at alpha 255 stays as it is, one at about half mixes
    // both. The painting must therefore follow the keying.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Stretches the whole picture over the whole frame without keeping its proportions: a
    // 1920x1080 picture behind a 640x640 frame is squeezed sideways.
    painter.drawImage(QRectF(image->rect()), picture->image(), QRectF(picture->image().rect()));
}

void Chromakey::readAudio(float* buffer, unsigned int frames)
{
    std::shared_ptr<virtual_background::VideoSource> source;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        source = d->backgroundSource;
    }
    // The reference keeps the source alive through the read, so it may be replaced meanwhile.
    if (source)
        source->readAudio(buffer, frames);
}

// The order matters: the forced algorithm change replaces the settings objects, so the stored
// values must be loaded after it, into the new object. Nothing is written back. A stored mode name
// that is not recognised gives picker, and an unrecognised algorithm name gives hsl_keying.
void Chromakey::loadFromSettings()
{
    d->changeSetupMode(setupModeFromName(getValue(setupModeKey).toString()), false);
    d->changeAlgorithm(algorithmTypeFromString(getValue(algorithmKey).toString()), false, true);
    int const settingsId = getObjectID(algorithmSettingsKey);
    std::shared_ptr<IAlgorithmSettings> current;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        current = d->currentSettings();
    }
    // A negative ID is taken as no stored link, and the fresh object then keeps its defaults.
    if (auto* object = storable(current); object && settingsId >= 0)
        object->load(settingsId);
    bool ok = false;
    // Text that is not a number gives the default radius of 4, while a number above the limit, say
    // 12, is clamped to 5 by changeBlurRadius.
    unsigned int const radius = getValue(blurRadiusKey, defaultBlurRadius).toUInt(&ok);
    d->changeBlurRadius(ok ? radius : defaultBlurRadius, false);
}

// Without full, this saves the child object in the same manner and links it, leaving the key's own
// values alone.
bool Chromakey::saveToSettings(bool full)
{
    std::shared_ptr<IAlgorithmSettings> current;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        current = d->currentSettings();
    }
    bool result = true;
    // Only a settings object of another kind (installed from outside) has no child to link; the key's own values
    // are still saved.
    if (auto* object = storable(current)) {
        // The child is saved before its ID is read for the link, and a failure stops the whole
        // save.
        if (!object->save(full))
            return false;
        result = setObjectID(algorithmSettingsKey, object->ID(), false);
    }
    if (!full || !result)
        return result;
    // Groups the key's own three values. The child and its link were written before this point and
    // lie outside the transaction.
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    SetupMode mode;
    AlgorithmType algorithm;
    unsigned int radius = 0;
    {
        // The three values are copied in one locked step, so they belong together even if a setter
        // runs during the writes.
        std::lock_guard<std::mutex> locker(d->lock);
        mode = d->setupMode;
        algorithm = d->algorithm;
        radius = d->blurRadius;
    }
    bool const written = setValue(setupModeKey, setupModeToName(mode)) &&
                         setValue(algorithmKey, algorithmTypeToString(algorithm)) && setValue(blurRadiusKey, radius);
    // The chain stops at the first failed write, and the commit is reached when all three have
    // succeeded.
    return written && transaction.commit();
}

} // namespace core::video::chromakey

#include "moc_chromakey.cpp"
