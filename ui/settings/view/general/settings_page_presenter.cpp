/*
 * Moves values between the General page and the places that store them, in both directions.
 * initValues pushes the stored values into the view, the setters write a user's choice to the core
 * settings, the outputs or the interface settings, and signals of the core settings bring some
 * later changes back to the view. The back-end and the device take a longer way: the choice is
 * stored only after the view has confirmed a restart, and the settings' change signal, not the
 * setter, then starts that restart. The view is held as a raw pointer and has to live as long as
 * the presenter.
 */
#include "ui/settings/view/general/settings_page_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/feature/hidden_features.h"
#include "ui/common/theme_access.h"
#include "ui/settings/settings.h"
#include "ui/settings/view/general/i_settings_page.h"

namespace ui::settings::view::general {

using core::video::RenderType;

namespace {

// The stored types that choose a hardware back-end (the numbers between OpenGL and the GPU back-end are older
// hardware types, which the engine runs as one of them).
bool isHardwareType(RenderType type)
{
    // Tests a range of the enum's numbers, so the result depends on the order of RenderType: a
    // type added between OpenGL and Metal counts as hardware without a change here.
    int const value = int(type);
    return value >= int(RenderType::OpenGL) && value <= int(RenderType::Metal);
}

// Compares names: any theme other than the standard night one, or no theme at all, counts as day
// and leaves the page's switch off.
bool isNightThemeCurrent()
{
    auto const theme = ui::common::currentTheme();
    return theme && theme->name() == ui::common::theme::standardThemeName(ui::common::theme::StandardTheme::night);
}

} // namespace

// Holds the borrowed pointers and the connections. It is a QObject so that it can be the context
// of those connections: Qt drops them when it is destroyed, and no signal then reaches a presenter
// that is gone.
class SettingsPagePresenter::Impl : public QObject
{
public:
    // The facade is taken apart once, here; without it both settings and outputs are null.
    Impl(ISettingsPage* view, core::facade::Facades* core, ui::settings::Settings* uiSettings,
         core::feature::IHiddenFeatures const* hidden)
        : view(view), settings(core ? &core->settings() : nullptr), outputs(core ? &core->outputs() : nullptr),
          uiSettings(uiSettings), hidden(hidden)
    {
        // The connections below need a sender. Only the core settings are followed: a change made
        // elsewhere to the outputs or the interface settings shows after the next initValues.
        if (!settings)
            return;
        using core::facade::Settings;
        // The lambdas write this->view because the constructor's parameter has the same name and
        // only this is captured.
        connect(settings, &Settings::autoStartEnabledChanged, this,
                [this](bool enabled) { this->view->setAutoStartEnabled(enabled); });
        // Whoever changes the stored back-end or device while the page exists, the program restarts to apply it.
        connect(settings, &Settings::storedRenderTypeChanged, this, &Impl::onVideoRenderTypeChanged);
        connect(settings, &Settings::renderingDeviceChanged, this, &Impl::onVideoRenderTypeChanged);
        connect(settings, &Settings::notificationAboutNewVersionEnabledChanged, this,
                [this](bool enabled) { this->view->setEnableNotificationAboutNewVersion(enabled); });
        connect(settings, &Settings::htmlNotificationsEnabledChanged, this,
                [this](bool enabled) { this->view->setHtmlNotificationsEnabled(enabled); });
        connect(settings, &Settings::rightToLeftTextEnabledChanged, this,
                [this](bool enabled) { this->view->setIsRightToLeftTextEnabled(enabled); });
    }

    // Takes no argument so that it can serve both signals. It uses settings unchecked, which holds
    // because it is connected only when settings exist.
    void onVideoRenderTypeChanged() { settings->restartProgram(); }

    // Automatic stands in when there are no settings, so callers need no null case; the device
    // option then counts as available.
    RenderType storedType() const { return settings ? settings->storedRenderType() : RenderType::Automatic; }

    // Gives the number of the back-end that runs, not of the stored one: with Metal stored and
    // Software in force the result is int(RenderType::Software). It is 0 when the stored type is
    // not a hardware one, when there are no outputs, or when the running type is none of the three
    // tested below.
    int accelerationStatus() const
    {
        if (!isHardwareType(storedType()) || !outputs)
            return 0;
        RenderType const running = outputs->renderTypeInForce();
        bool const known =
            running == RenderType::Software || running == RenderType::OpenGL || running == RenderType::Metal;
        return known ? int(running) : 0;
    }

    // None of these is owned. The view is required; the other four may be null.
    ISettingsPage* const view;
    core::facade::Settings* const settings;
    core::facade::Outputs* const outputs;
    ui::settings::Settings* const uiSettings;
    core::feature::IHiddenFeatures const* const hidden;
};

SettingsPagePresenter::SettingsPagePresenter(ISettingsPage* view, core::facade::Facades* core,
                                             ui::settings::Settings* uiSettings,
                                             core::feature::IHiddenFeatures const* hidden)
    : d(std::make_unique<Impl>(view, core, uiSettings, hidden))
{}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
SettingsPagePresenter::~SettingsPagePresenter() = default;

// A value whose source is null is shown as false, 0 or an empty text.
void SettingsPagePresenter::initValues()
{
    ISettingsPage* const view = d->view;
    core::facade::Settings const* const settings = d->settings;
    RenderType const stored = d->storedType();
    view->setLanguage(settings ? settings->language() : 0);
    view->setIsRightToLeftTextEnabled(settings && settings->isRightToLeftTextEnabled());
    view->setUseDarkTheme(isNightThemeCurrent());
    view->setAutoStartEnabled(settings && settings->isAutoStartEnabled());
    view->setRenderWhileHidden(d->outputs && d->outputs->isRenderWhileHidden());
    view->setShowOverlayWhenHiddenEnabled(settings && settings->isShowOverlayWhenHiddenEnabled());
    view->setEnableSmallerMinimumWindowSize(d->uiSettings && d->uiSettings->enableSmallerMinimumWindowSize());
    view->setAsynchronousTransmission(settings && settings->isAsynchronousTransmission());
    view->setAccelerationStatus(d->accelerationStatus());
    view->setVideoRenderType(stored);
    // With Software or OpenGL stored the view gets no call about the device at all.
    if (haveVideoRenderingDeviceOption())
        view->setVideoRenderingDevice(settings ? settings->renderingDevice() : QString());
    // Follows the stored type, not the one in force, so the control stays enabled when a stored
    // hardware type ended up running in software.
    view->setGpuBuffersCountEnabled(isHardwareType(stored));
    view->setGpuBuffersCount(settings ? settings->gpuBuffersCount() : 0);
    view->setEnableNotificationAboutNewVersion(settings && settings->isNotificationAboutNewVersionEnabled());
    view->setHtmlNotificationsEnabled(settings && settings->htmlNotificationsEnabled());
    view->setForceDriverOutputResolution(settings && settings->isForceDriverOutputResolution());
    reloadVirtualWebcamsList();
}

void SettingsPagePresenter::setLanguage(int language)
{
    if (d->settings)
        d->settings->setLanguage(language);
}

void SettingsPagePresenter::setIsRightToLeftTextEnabled(bool enabled)
{
    if (d->settings)
        d->settings->setRightToLeftTextEnabled(enabled);
}

// Writes to neither settings object: the theme manager loads the theme by its path, and without a
// manager nothing happens.
void SettingsPagePresenter::setUseDarkTheme(bool enabled)
{
    if (auto* const manager = ui::common::themeManager())
        manager->load(ui::common::theme::standardThemePath(enabled ? ui::common::theme::StandardTheme::night
                                                                   : ui::common::theme::StandardTheme::day));
}

// Without a hidden-features object nothing is hidden: the null test ends the condition and the
// negation gives true. The other questions that ask this object work the same way.
bool SettingsPagePresenter::haveAutoStartOption() const
{
    return !(d->hidden && d->hidden->hideAutoStartOption());
}

void SettingsPagePresenter::setAutoStartEnabled(bool enabled)
{
    if (d->settings)
        d->settings->setAutoStartEnabled(enabled);
}

void SettingsPagePresenter::setRenderWhileHidden(bool enabled)
{
    if (d->outputs)
        d->outputs->setRenderWhileHidden(enabled);
}

bool SettingsPagePresenter::haveShowOverlayWhenHiddenOption() const
{
    // No build hides it.
    return true;
}

void SettingsPagePresenter::setShowOverlayWhenHiddenEnabled(bool enabled)
{
    if (d->settings)
        d->settings->setShowOverlayWhenHiddenEnabled(enabled);
}

bool SettingsPagePresenter::haveSmallerMinimumWindowSizeOption() const
{
    return !(d->hidden && d->hidden->hideSmallerMinimumWindowSizeOption());
}

void SettingsPagePresenter::setEnableSmallerMinimumWindowSize(bool enabled)
{
    if (d->uiSettings)
        d->uiSettings->setEnableSmallerMinimumWindowSize(enabled);
}

void SettingsPagePresenter::setAsynchronousTransmission(bool enabled)
{
    if (d->settings)
        d->settings->setAsynchronousTransmission(enabled);
}

void SettingsPagePresenter::setVideoRenderType(RenderType type)
{
    // The question has to come before the store, because storing a different type restarts the
    // program through the signal.
    if (d->view->confirmRestart()) {
        // A change of the stored type restarts the program (the connection above); the same type changes nothing.
        if (d->settings)
            d->settings->setStoredRenderType(type);
        return;
    }
    // With Automatic stored and Metal picked but declined, this puts the control back to
    // Automatic.
    d->view->setVideoRenderType(d->storedType());
}

void SettingsPagePresenter::setVideoRenderingDevice(QString const& device)
{
    // Same order as for the render type: renderingDeviceChanged also leads to the restart, so
    // nothing may be stored before the user agrees.
    if (d->view->confirmRestart()) {
        if (d->settings)
            d->settings->setRenderingDevice(device);
        return;
    }
    d->view->setVideoRenderingDevice(d->settings ? d->settings->renderingDevice() : QString());
}

bool SettingsPagePresenter::haveVideoRenderingDeviceOption() const
{
    RenderType const stored = d->storedType();
    return stored != RenderType::Software && stored != RenderType::OpenGL;
}

void SettingsPagePresenter::setGpuBuffersCount(int count)
{
    if (d->settings)
        d->settings->setGpuBuffersCount(count);
}

bool SettingsPagePresenter::haveAutoUpdateNotificationOption() const
{
    return !(d->hidden && d->hidden->hideUpdateNotificationOption());
}

void SettingsPagePresenter::setEnableNotificationAboutNewVersion(bool enabled)
{
    if (d->settings)
        d->settings->setNotificationAboutNewVersionEnabled(enabled);
}

bool SettingsPagePresenter::haveHTMLNotificationOption() const
{
    return !(d->hidden && d->hidden->hideHtmlNotificationOption());
}

void SettingsPagePresenter::setHtmlNotificationsEnabled(bool enabled)
{
    if (d->settings)
        d->settings->setHtmlNotificationsEnabled(enabled);
}

bool SettingsPagePresenter::haveVirtualWebcamsSection() const
{
    return !(d->hidden && d->hidden->hideVirtualWebcamsSection());
}

void SettingsPagePresenter::setForceDriverOutputResolution(bool enabled)
{
    if (d->settings)
        d->settings->setForceDriverOutputResolution(enabled);
}

void SettingsPagePresenter::reloadVirtualWebcamsList()
{
    // initValues calls this without asking first, so the check for a hidden section has to be
    // here.
    if (!haveVirtualWebcamsSection())
        return;
    // Without outputs the list still has its one entry, with an empty name.
    d->view->setVirtualWebcamList(
        {viewmodel::VirtualWebcamDesc{d->outputs ? d->outputs->cameraName() : QString(), false}});
}

} // namespace ui::settings::view::general
