#include "libcore/video/chromakey/chromakey.h"

#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_gpu_engine.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/chromakey/pipette.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace core::video::chromakey {

namespace {

QString const setupModeKey = QStringLiteral("chromakey_setup_mode");
QString const algorithmKey = QStringLiteral("current_algorithm_type_name");
QString const algorithmSettingsKey = QStringLiteral("current_algorithm_settings");
QString const blurRadiusKey = QStringLiteral("chromakey_blur_filter_radius");

unsigned int const maxBlurRadius = 5;
unsigned int const defaultBlurRadius = 4;

ISetupable* setupable(std::shared_ptr<IAlgorithmSettings> const& settings)
{
    return dynamic_cast<ISetupable*>(settings.get());
}

core::AppSettingsObject* storable(std::shared_ptr<IAlgorithmSettings> const& settings)
{
    return dynamic_cast<core::AppSettingsObject*>(settings.get());
}

} // namespace

// The settings objects of the two algorithms are made by their own classes when an algorithm first becomes
// current; those classes come with the keying models, so in this build both slots stay empty and the key counts
// as not valid (an enabled key in autosetup mode keeps asking for a set-up).
struct Chromakey::Impl
{
    Impl(Chromakey* o, core::video::ICore* videoCore) : owner(o), core(videoCore), pipette(videoCore) {}

    // Under the lock.
    std::shared_ptr<IAlgorithmSettings> currentSettings() const
    {
        return algorithm == AlgorithmType::yuv_ellipsoid ? yuvSettings : hslSettings;
    }
    bool currentSettingsValid() const
    {
        auto const* current = setupable(currentSettings());
        return current && current->isValid();
    }
    bool pipetteWanted() const { return enabled && pipetteActivated && setupMode == SetupMode::picker; }

    void changeAlgorithm(AlgorithmType type, bool save, bool force)
    {
        {
            QMutexLocker locker(&lock);
            if (type == algorithm && !force)
                return;
            algorithm = type;
            if (force) {
                yuvSettings.reset();
                hslSettings.reset();
            }
            if (enabled && setupMode == SetupMode::autosetup && !currentSettingsValid())
                autosetupRequested = true;
            if (save)
                storeAlgorithm();
        }
        emit owner->algorithmChanged();
    }

    // Under the lock; a failure leaves the in-memory state as it is.
    void storeAlgorithm()
    {
        owner->setValue(algorithmKey, algorithmTypeToString(algorithm));
        auto const current = currentSettings();
        auto* object = storable(current);
        if (!object)
            return;
        // Only the link is recorded here; the values are written by the settings object's own setters.
        if (!object->save(false))
            return;
        owner->setObjectID(algorithmSettingsKey, object->ID(), false);
    }

    void changeSetupMode(SetupMode mode, bool save)
    {
        std::shared_ptr<IAlgorithmSettings> both[2];
        std::shared_ptr<IAlgorithmSettings> current;
        bool pipetteOn = false;
        {
            QMutexLocker locker(&lock);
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
            auto* object = setupable(settings);
            if (!object)
                continue;
            if (mode == SetupMode::picker) {
                object->adjustByPickedColors();
            } else if (!object->adjustByLastAutosetup() && settings == current && enabled) {
                autosetupRequested = true;
            }
        }
        // Without a settings object there is no stored result to fall back on.
        if (mode == SetupMode::autosetup && !current && enabled)
            autosetupRequested = true;
        if (save)
            owner->setValue(setupModeKey, setupModeToName(mode));
        emit owner->setupModeChanged();
    }

    void changeBlurRadius(unsigned int radius, bool save)
    {
        radius = std::min(radius, maxBlurRadius);
        {
            QMutexLocker locker(&lock);
            if (radius == blurRadius)
                return;
            blurRadius = radius;
            if (save)
                owner->setValue(blurRadiusKey, radius);
        }
        emit owner->blurRadiusChanged();
    }

    void onColorPicked(QColor const& color)
    {
        std::shared_ptr<IAlgorithmSettings> current;
        {
            QMutexLocker locker(&lock);
            if (setupMode != SetupMode::picker)
                return;
            current = currentSettings();
        }
        if (auto* object = setupable(current))
            object->onColorPicked(color);
    }

    Chromakey* const owner;
    core::video::ICore* const core;
    mutable QMutex lock;
    std::atomic<bool> enabled{false};
    SetupMode setupMode = defaultSetupMode();
    AlgorithmType algorithm = defaultAlgorithmType();
    std::shared_ptr<IAlgorithmSettings> yuvSettings;
    std::shared_ptr<IAlgorithmSettings> hslSettings;
    bool pipetteActivated = false;
    unsigned int blurRadius = defaultBlurRadius;
    std::atomic<bool> autosetupRequested{false};
    std::shared_ptr<core::media::ImageSample> background;
    Pipette pipette;
};

Chromakey::Chromakey(core::video::ICore* core) : d(std::make_unique<Impl>(this, core))
{
    static int const registered = qRegisterMetaType<AlgorithmType>("core::video::chromakey::AlgorithmType");
    Q_UNUSED(registered)
    d->changeAlgorithm(defaultAlgorithmType(), false, true);
    connect(&d->pipette, &Pipette::colorPicked, this, [this](QColor const& color) { d->onColorPicked(color); });
}

Chromakey::~Chromakey() = default;

void Chromakey::setEnabled(bool enabled)
{
    bool pipetteOn = false;
    {
        QMutexLocker locker(&d->lock);
        if (enabled == d->enabled)
            return;
        d->enabled = enabled;
        if (enabled && d->setupMode == SetupMode::autosetup && !d->currentSettingsValid())
            d->autosetupRequested = true;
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
    QMutexLocker locker(&d->lock);
    return d->blurRadius;
}

void Chromakey::setAlgorithmType(AlgorithmType type)
{
    d->changeAlgorithm(type, true, false);
}

AlgorithmType Chromakey::currentAlgorithmType() const
{
    QMutexLocker locker(&d->lock);
    return d->algorithm;
}

std::shared_ptr<IAlgorithmSettings> Chromakey::currentAlgorithmSettings() const
{
    QMutexLocker locker(&d->lock);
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
    QMutexLocker locker(&d->lock);
    return d->setupMode;
}

void Chromakey::reset()
{
    d->changeSetupMode(defaultSetupMode(), true);
    d->changeAlgorithm(defaultAlgorithmType(), true, true);
    d->changeBlurRadius(defaultBlurRadius, true);
}

void Chromakey::resetSetupMode(SetupMode mode)
{
    std::shared_ptr<IAlgorithmSettings> both[2];
    bool current = false;
    {
        QMutexLocker locker(&d->lock);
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
        d->autosetupRequested = true;
        return;
    }
    for (auto const& settings : both) {
        if (auto* object = setupable(settings))
            object->adjustByPickedColors();
    }
}

void Chromakey::setPipetteActivated(bool activated)
{
    bool pipetteOn = false;
    {
        QMutexLocker locker(&d->lock);
        d->pipetteActivated = activated;
        pipetteOn = d->pipetteWanted();
    }
    d->pipette.setEnabled(pipetteOn);
}

bool Chromakey::isPipetteActivated() const
{
    QMutexLocker locker(&d->lock);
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
        QMutexLocker locker(&d->lock);
        settings = d->currentSettings();
        radius = d->blurRadius;
    }
    // The painter is called unlocked: a concurrent algorithm change only drops the key's own reference.
    if (!settings)
        return;
    engine->setAlgorithmSettings(*settings);
    engine->setBlurRadius(radius);
}

void Chromakey::installAlgorithmSettings(std::shared_ptr<IAlgorithmSettings> settings)
{
    if (!settings)
        return;
    QMutexLocker locker(&d->lock);
    if (settings->algorithmType() == AlgorithmType::yuv_ellipsoid)
        d->yuvSettings = std::move(settings);
    else
        d->hslSettings = std::move(settings);
}

Pipette* Chromakey::pipette() const
{
    return &d->pipette;
}

void Chromakey::autosetupByImage(QImage const& image)
{
    if (image.isNull())
        return;
    d->autosetupRequested = false;
    std::shared_ptr<IAlgorithmSettings> settings;
    {
        QMutexLocker locker(&d->lock);
        if (d->setupMode != SetupMode::autosetup)
            return;
        settings = d->currentSettings();
    }
    auto* object = setupable(settings);
    if (!object)
        return;
    // The picture blur that would smooth the copy first comes with the keying engines, which this build lacks.
    object->autosetup(image.convertToFormat(QImage::Format_ARGB32));
}

std::shared_ptr<core::media::ImageSample> Chromakey::currentBackgroundSample() const
{
    QMutexLocker locker(&d->lock);
    return d->background;
}

void Chromakey::setBackgroundSample(std::shared_ptr<core::media::ImageSample> sample)
{
    QMutexLocker locker(&d->lock);
    d->background = std::move(sample);
}

void Chromakey::apply(core::misc::ThreadContext*, QImage* image)
{
    if (!image || image->isNull() || !d->enabled)
        return;
    std::shared_ptr<IAlgorithmSettings> settings;
    {
        QMutexLocker locker(&d->lock);
        settings = d->currentSettings();
    }
    if (!settings) {
        VZ_LOG(P7::Error, QStringLiteral("Chromakey")) << "Required algorithm settings pointer is invalid";
        return;
    }
    // No software keying engine exists for either algorithm here: the frame passes unchanged, and the set-up
    // request stays for the GPU path, which keys by itself.
}

void Chromakey::readAudio(float*, unsigned int)
{
    // Only a background video has sound, and none is held here yet: the buffer is left as it is.
}

void Chromakey::loadFromSettings()
{
    d->changeSetupMode(setupModeFromName(getValue(setupModeKey).toString()), false);
    d->changeAlgorithm(algorithmTypeFromString(getValue(algorithmKey).toString()), false, true);
    int const settingsId = getObjectID(algorithmSettingsKey);
    std::shared_ptr<IAlgorithmSettings> current;
    {
        QMutexLocker locker(&d->lock);
        current = d->currentSettings();
    }
    if (auto* object = storable(current); object && settingsId >= 0)
        object->load(settingsId);
    bool ok = false;
    unsigned int const radius = getValue(blurRadiusKey, defaultBlurRadius).toUInt(&ok);
    d->changeBlurRadius(ok ? radius : defaultBlurRadius, false);
}

bool Chromakey::saveToSettings(bool full)
{
    std::shared_ptr<IAlgorithmSettings> current;
    {
        QMutexLocker locker(&d->lock);
        current = d->currentSettings();
    }
    bool result = true;
    // Without a settings object there is no child to link; the key's own values are still saved.
    if (auto* object = storable(current)) {
        if (!object->save(full))
            return false;
        result = setObjectID(algorithmSettingsKey, object->ID(), false);
    }
    if (!full || !result)
        return result;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    bool written = false;
    {
        QMutexLocker locker(&d->lock);
        written = setValue(setupModeKey, setupModeToName(d->setupMode)) &&
                  setValue(algorithmKey, algorithmTypeToString(d->algorithm)) && setValue(blurRadiusKey, d->blurRadius);
    }
    return written && transaction.commit();
}

} // namespace core::video::chromakey
