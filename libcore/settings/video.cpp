#include "libcore/settings/video.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/detail/value_change.h"

#include <QMap>
#include <QMetaType>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace core::settings {

namespace {

using core::video::LiveRendererMode;
namespace resolution = core::video::resolution;
namespace source_info = core::video::source::info;

QString const kVideoNode = QStringLiteral("video");
QString const kFps = QStringLiteral("fps");
QString const kAntialiasing = QStringLiteral("live_preview_antialiasing");
QString const kResolutionPrefix = QStringLiteral("resolution_");
QString const kLiveRendererMode = QStringLiteral("live_renderer_mode");
QString const kAutoPlayWhenSwitchOn = QStringLiteral("auto_play_video_file_when_switch_on");
QString const kAutoPlayFromBegin = QStringLiteral("auto_play_video_file_from_begin");
QString const kAutoPauseWhenSwitchOff = QStringLiteral("auto_pause_video_file_when_switch_off");
QString const kAutoTurnOnTitle = QStringLiteral("auto_turn_on_title");
QString const kRotateVertical = QStringLiteral("rotate_vertical_video_when_driver_is_horiz");
QString const kNativeSizeWarning = QStringLiteral("native_size_warning");
QString const kNativeSizeWarningPrefix = QStringLiteral("warning_source_native_size_");
QString const kSourceNativeSize = QStringLiteral("source_native_size");
QString const kSourceNativeSizePrefix = QStringLiteral("create_source_native_size_");

constexpr std::uint8_t kDefaultFps = 30;

QString resolutionKey(resolution::Type type)
{
    return kResolutionPrefix + QString::number(resolution::typeToInt(type));
}

bool isKnownResolution(resolution::Type type)
{
    return resolution::types().contains(type);
}

bool isKnownMode(LiveRendererMode mode)
{
    return core::video::enumLiveRendererModes().contains(mode);
}

// The per-kind keys carry the kind's name; a value outside the enumeration has none and would share one key.
QString sourceTypeName(source_info::Type type)
{
    QString name = source_info::typeName(type);
    if (name.isEmpty())
        throw std::invalid_argument("Invalid source type.");
    return name;
}

void registerSignalTypes()
{
    // The signals name these types as written in the header; receivers through queued connections and
    // QSignalSpy look them up by those names.
    qRegisterMetaType<resolution::Type>("core::video::resolution::Type");
    qRegisterMetaType<source_info::Type>("core::video::source::info::Type");
    qRegisterMetaType<std::uint8_t>("uint8_t");
}

} // namespace

struct Video::Impl : public QObject, private core::AppSettingsObject
{
    explicit Impl(Video* owner) : q(owner)
    {
        registerSignalTypes();
        initFromRoot(kVideoNode);
    }

    void loadFromSettings() override
    {
        // Only the low 8 bits count, as for every stored frame rate before.
        fps.store(static_cast<std::uint8_t>(getValue(kFps, int(kDefaultFps)).toInt()));
        antialiasing.store(getValue(kAntialiasing, true).toBool());
        if (!allowedFps.contains(fps.load()))
            fps.store(kDefaultFps);

        resolutions.clear();
        for (resolution::Type const type : resolution::types()) {
            if (resolution::isAlwaysEnabled(type))
                continue;
            resolutions.insert(type, getValue(resolutionKey(type), resolution::isDefault(type)).toBool());
        }

        auto const mode = static_cast<LiveRendererMode>(getValue(kLiveRendererMode, 0).toInt());
        // A mode this build does not know (a newer version's, or a damaged value) falls back to the automatic one.
        liveRendererMode = isKnownMode(mode) ? mode : LiveRendererMode::Automatic;

        autoPlayWhenSwitchOn = getValue(kAutoPlayWhenSwitchOn, false).toBool();
        autoPlayFromBegin = getValue(kAutoPlayFromBegin, false).toBool();
        autoPauseWhenSwitchOff = getValue(kAutoPauseWhenSwitchOff, false).toBool();
        autoTurnOnTitle = getValue(kAutoTurnOnTitle, false).toBool();
        rotateVertical = getValue(kRotateVertical, true).toBool();

        // The native-size switches are stored by their setters, so the user's choice is read back as well.
        sourceNativeSize.store(getValue(kSourceNativeSize, false).toBool());
        nativeSizeWarning.store(getValue(kNativeSizeWarning, false).toBool());
        QMap<source_info::Type, bool> sourceForType;
        QMap<source_info::Type, bool> warningForType;
        for (source_info::Type const type : source_info::kAllTypes) {
            QString const name = source_info::typeName(type);
            bool found = false;
            bool value = getValue(kSourceNativeSizePrefix + name, false, &found).toBool();
            if (found)
                sourceForType.insert(type, value);
            value = getValue(kNativeSizeWarningPrefix + name, false, &found).toBool();
            if (found)
                warningForType.insert(type, value);
        }
        std::lock_guard<std::mutex> lock(typeFlagsMutex);
        sourceNativeSizeForType.swap(sourceForType);
        nativeSizeWarningForType.swap(warningForType);
    }

    bool saveToSettings(bool) override { return false; }

    // The group's object in the settings store, for the setters' writes.
    core::AppSettingsObject& storeObject() { return *this; }

    // The setter's shape for a switch kept per source kind, where a kind never set reads as off.
    void setFlagForType(QMap<source_info::Type, bool>& map, source_info::Type type, bool value, QString const& prefix,
                        void (Video::*signal)(source_info::Type, bool))
    {
        QString const name = sourceTypeName(type);
        // Only this thread changes the maps, so it reads them without the lock; the store is written outside it.
        if (map.value(type, false) == value || !detail::writeStoredValue(*this, prefix + name, value))
            return;
        {
            std::lock_guard<std::mutex> lock(typeFlagsMutex);
            map.insert(type, value);
        }
        emit(q->*signal)(type, value);
    }

    bool flagForType(QMap<source_info::Type, bool> const& map, source_info::Type type) const
    {
        std::lock_guard<std::mutex> lock(typeFlagsMutex);
        return map.value(type, false);
    }

    Video* const q;

    QMap<resolution::Type, bool> resolutions;
    QList<std::uint8_t> const allowedFps{5, 10, 15, 20, 25, 30, 60};
    std::atomic<std::uint8_t> fps{kDefaultFps};
    // The native-size switches are read by the layers' automatic fit on the video thread.
    std::atomic<bool> sourceNativeSize{false};
    std::atomic<bool> nativeSizeWarning{false};
    std::atomic<bool> antialiasing{true};
    // Guards the two maps against the readers on other threads; the UI thread changes them under it.
    mutable std::mutex typeFlagsMutex;
    QMap<source_info::Type, bool> sourceNativeSizeForType;
    QMap<source_info::Type, bool> nativeSizeWarningForType;
    LiveRendererMode liveRendererMode = LiveRendererMode::Automatic;
    bool autoPlayWhenSwitchOn = false;
    bool autoPlayFromBegin = false;
    bool autoPauseWhenSwitchOff = false;
    bool autoTurnOnTitle = false;
    bool rotateVertical = true;
};

Video::Video() : d(std::make_unique<Impl>(this)) {}

Video::~Video() = default;

bool Video::isResolutionEnabled(resolution::Type type) const
{
    if (!isKnownResolution(type))
        return false;
    if (resolution::isAlwaysEnabled(type))
        return true;
    return d->resolutions.value(type, resolution::isDefault(type));
}

void Video::setResolutionEnabled(resolution::Type type, bool enabled)
{
    if (!isKnownResolution(type))
        throw std::invalid_argument("Invalid resolution type.");
    // No comparison: every call is written and signalled, even for the type that cannot be switched off.
    if (!detail::writeStoredValue(d->storeObject(), resolutionKey(type), enabled))
        return;
    if (!resolution::isAlwaysEnabled(type))
        d->resolutions.insert(type, enabled);
    emit resolutionEnabledChanged(type, enabled);
}

unsigned char Video::fps() const
{
    return d->fps.load();
}

void Video::setFps(unsigned char fps)
{
    if (!d->allowedFps.contains(fps))
        return;
    if (detail::changeStoredValue(d->storeObject(), kFps, d->fps, fps, int(fps)))
        emit fpsChanged(fps);
}

QList<std::uint8_t> Video::allowedFPSList() const
{
    return d->allowedFps;
}

bool Video::isLivePreviewAntialiasingEnabled() const
{
    return d->antialiasing.load();
}

void Video::enableLivePreviewAntialiasing(bool enabled)
{
    // Only the UI thread writes the flag, so comparing first and swapping after the write leaves readers on
    // the old value until the new one is kept.
    if (detail::changeStoredValue(d->storeObject(), kAntialiasing, d->antialiasing, enabled))
        emit livePreviewAntialiasingChanged(enabled);
}

bool Video::isSourceNativeSizeEnabled() const
{
    return d->sourceNativeSize.load();
}

void Video::enableSourceNativeSize(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kSourceNativeSize, d->sourceNativeSize, enabled))
        emit sourceNativeSizeChanged(enabled);
}

bool Video::isSourceNativeSizeEnabledForType(source_info::Type type) const
{
    return d->flagForType(d->sourceNativeSizeForType, type);
}

void Video::enableSourceNativeSizeForType(source_info::Type type, bool enabled)
{
    d->setFlagForType(d->sourceNativeSizeForType, type, enabled, kSourceNativeSizePrefix,
                      &Video::sourceNativeSizeChangedForType);
}

bool Video::isNativeSizeWarningEnabled() const
{
    return d->nativeSizeWarning.load();
}

void Video::enableNativeSizeWarning(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kNativeSizeWarning, d->nativeSizeWarning, enabled))
        emit nativeSizeWarningChanged(enabled);
}

bool Video::isNativeSizeWarningEnabledForType(source_info::Type type) const
{
    return d->flagForType(d->nativeSizeWarningForType, type);
}

void Video::enableNativeSizeWarningForType(source_info::Type type, bool enabled)
{
    d->setFlagForType(d->nativeSizeWarningForType, type, enabled, kNativeSizeWarningPrefix,
                      &Video::nativeSizeWarningChangedForType);
}

LiveRendererMode Video::liveRendererMode() const
{
    return d->liveRendererMode;
}

void Video::setLiveRendererMode(LiveRendererMode mode)
{
    if (!isKnownMode(mode))
        throw std::invalid_argument("Invalid live renderer mode.");
    if (detail::changeStoredValue(d->storeObject(), kLiveRendererMode, d->liveRendererMode, mode,
                                  static_cast<int>(mode)))
        emit liveRendererModeChanged();
}

bool Video::isAutoPlayVideoFileWhenSwitchOnEnabled() const
{
    return d->autoPlayWhenSwitchOn;
}

void Video::enableAutoPlayVideoFileWhenSwitchOn(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kAutoPlayWhenSwitchOn, d->autoPlayWhenSwitchOn, enabled))
        emit autoPlayVideoFileWhenSwitchOnChanged(enabled);
}

bool Video::isAutoPlayVideoFileFromBeginEnabled() const
{
    return d->autoPlayFromBegin;
}

void Video::enableAutoPlayVideoFileFromBegin(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kAutoPlayFromBegin, d->autoPlayFromBegin, enabled))
        emit autoPlayVideoFileFromBeginChanged(enabled);
}

bool Video::isAutoPauseVideoFileWhenSwitchOffEnabled() const
{
    return d->autoPauseWhenSwitchOff;
}

void Video::enableAutoPauseVideoFileWhenSwitchOff(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kAutoPauseWhenSwitchOff, d->autoPauseWhenSwitchOff, enabled))
        emit autoPauseVideoFileWhenSwitchOffChanged(enabled);
}

bool Video::autoTurnOnTitle() const
{
    return d->autoTurnOnTitle;
}

void Video::setAutoTurnOnTitle(bool allowed)
{
    if (detail::changeStoredValue(d->storeObject(), kAutoTurnOnTitle, d->autoTurnOnTitle, allowed))
        emit autoTurnOnTitleOptionChanged(allowed);
}

bool Video::rotateVerticalVideoWhenDriverIsHorizontal() const
{
    return d->rotateVertical;
}

void Video::setRotateVerticalVideoWhenDriverIsHorizontal(bool rotate)
{
    if (detail::changeStoredValue(d->storeObject(), kRotateVertical, d->rotateVertical, rotate))
        emit rotateVerticalVideoWhenDriverIsHorizontalChanged(rotate);
}

} // namespace core::settings

#include "moc_video.cpp"
