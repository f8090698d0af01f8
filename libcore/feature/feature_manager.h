#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace core::feature {

class FeatureFactory;
class IFeatureVideoDevice;
class IUIFeatureManager;
struct ClientParams;

// What this build of the program fixes, with what the machine's "hidden-features.cfg" adds. Read-only once made,
// so any thread may ask it.
class FeatureManager
{
public:
    FeatureManager();
    ~FeatureManager();

    FeatureManager(FeatureManager const&) = delete;
    FeatureManager& operator=(FeatureManager const&) = delete;

    std::shared_ptr<FeatureFactory> factory() const;

    std::wstring appNameSystem() const;
    QString appNameForQApplication() const;
    QString companyName() const;
    std::wstring companyNameSystem() const;
    std::int32_t copyRightYear() const;

    std::shared_ptr<IFeatureVideoDevice const> videoDevice() const;
    std::shared_ptr<IUIFeatureManager const> uiFeatureManager() const;

    bool isTelemetryDisabled() const;
    bool isEffectsDisabled() const;
    bool isWebSockets2Disabled() const;
    bool isErrorsNotificationDisabled() const;

    bool loginIsMandatory() const;
    std::string vezmoraMicrophoneName() const;
    std::int64_t maxTextPerPresetCount() const;
    bool defaultRepeatPlaylist() const;
    bool restoreSelectedObject() const;
    bool selectObjectByPress() const;
    bool editObjectByPress() const;

private:
    std::shared_ptr<FeatureFactory> m_factory;
    std::shared_ptr<ClientParams const> m_params;
};

// The process-wide manager, made on the first call (start-up, on the UI thread) and never destroyed.
FeatureManager* manager();

} // namespace core::feature
