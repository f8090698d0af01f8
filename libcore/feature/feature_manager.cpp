/*
 * Answers questions about the program's features from a snapshot taken at construction. The
 * constructor gets one Config from the default factory and feeds it both to a FeatureFactory,
 * which makes the video device and UI objects, and to makeParams, which copies the plain values.
 * The getters read only these two and nothing replaces them later, so they need no lock.
 */
#include "libcore/feature/feature_manager.h"

#include "libcore/feature/client_params.h"
#include "libcore/feature/config_factory.h"
#include "libcore/feature/feature_factory.h"

namespace core::feature {

namespace {

// Copies field by field, so a member added to ClientParams keeps its default until a line is added
// here. Returning a pointer to const freezes the values.
std::shared_ptr<ClientParams const> makeParams(Config const& config)
{
    auto params = std::make_shared<ClientParams>();
    params->textsPerPreset = config.textsPerPreset;
    params->companyName = config.companyName;
    params->companyNameSystem = config.companyNameSystem;
    params->applicationName = config.applicationName;
    params->applicationNameSystem = config.applicationNameSystem;
    params->copyRightYear = config.copyRightYear;
    params->disabled = config.disabled;
    params->virtualMicrophoneName = config.virtualMicrophoneName;
    params->loginIsMandatory = config.loginIsMandatory;
    params->defaultRepeatPlaylist = config.defaultRepeatPlaylist;
    params->restoreSelectedObject = config.restoreSelectedObject;
    params->selectObjectByPress = config.selectObjectByPress;
    params->editObjectByPress = config.editObjectByPress;
    return params;
}

} // namespace

// The configuration file is read during createConfig, so later edits to it show only in a new
// manager. The unique_ptr frees the factory, which the caller owns, and the local Config may go
// because both users copy what they need.
FeatureManager::FeatureManager()
{
    std::unique_ptr<IConfigFactory> const configFactory(defaultConfigFactory());
    Config const config = configFactory->createConfig();
    m_factory = std::make_shared<FeatureFactory>(config);
    m_params = makeParams(config);
}

FeatureManager::~FeatureManager() = default;

std::shared_ptr<FeatureFactory> FeatureManager::factory() const
{
    return m_factory;
}

std::wstring FeatureManager::appNameSystem() const
{
    return m_params->applicationNameSystem;
}

// simplified() first turns tabs and line breaks into spaces, so removing the space character is
// enough to leave no white space: " My\tApp " becomes "My App", then "MyApp".
QString FeatureManager::appNameForQApplication() const
{
    return QString::fromStdWString(m_params->applicationNameSystem).simplified().remove(QLatin1Char(' '));
}

QString FeatureManager::companyName() const
{
    return QString::fromStdWString(m_params->companyName);
}

std::wstring FeatureManager::companyNameSystem() const
{
    return m_params->companyNameSystem;
}

std::int32_t FeatureManager::copyRightYear() const
{
    return m_params->copyRightYear;
}

std::shared_ptr<IFeatureVideoDevice const> FeatureManager::videoDevice() const
{
    return m_factory->videoDevice();
}

std::shared_ptr<IUIFeatureManager const> FeatureManager::uiFeatureManager() const
{
    return m_factory->uiFeatureManager();
}

bool FeatureManager::isTelemetryDisabled() const
{
    return m_params->disabled[DisabledTelemetry];
}

bool FeatureManager::isEffectsDisabled() const
{
    return m_params->disabled[DisabledEffects];
}

// Reads the instant messaging flag, so the file entry "disable-instant-messaging" makes this true.
bool FeatureManager::isWebSockets2Disabled() const
{
    return m_params->disabled[DisabledInstantMessaging];
}

bool FeatureManager::isErrorsNotificationDisabled() const
{
    return m_params->disabled[DisabledErrorsNotification];
}

bool FeatureManager::loginIsMandatory() const
{
    return m_params->loginIsMandatory;
}

std::string FeatureManager::vezmoraMicrophoneName() const
{
    return m_params->virtualMicrophoneName;
}

// Passed on as configured; this build sets -1, so callers must be ready for a negative value.
std::int64_t FeatureManager::maxTextPerPresetCount() const
{
    return m_params->textsPerPreset;
}

bool FeatureManager::defaultRepeatPlaylist() const
{
    return m_params->defaultRepeatPlaylist;
}

bool FeatureManager::restoreSelectedObject() const
{
    return m_params->restoreSelectedObject;
}

bool FeatureManager::selectObjectByPress() const
{
    return m_params->selectObjectByPress;
}

bool FeatureManager::editObjectByPress() const
{
    return m_params->editObjectByPress;
}

// Initialisation of a local static runs once even when several threads make the first call
// together; the others wait until the constructor has finished.
FeatureManager* manager()
{
    // Deliberately leaked: threads still running at exit may ask it.
    static FeatureManager* const instance = new FeatureManager();
    return instance;
}

} // namespace core::feature
