/*
 * Builds the General page: makes its controls, lays them out in a scroll area and ties them to a
 * presenter. A click or choice goes from a control to the presenter; values come back through the
 * ISettingsPage methods, which set what the controls show. Options the presenter does not offer
 * leave null pointers, which layout, translation and setters step over. A theme change runs
 * onThemeChanged and a language change runs retranslate, which also refills the translated combo
 * boxes and restores their choices.
 */
#include "ui/settings/view/general/settings_page.h"

#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/services.h"
#include "ui/settings/view/dark_mode_switcher.h"
#include "ui/settings/view/general/i_settings_page.h"
#include "ui/settings/view/general/settings_page_presenter.h"
#include "ui/settings/virtual_webcams/items_list.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QList>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace ui::settings::view::general {

using core::video::RenderType;
using ui::controls::CheckBox;
using ui::controls::ComboBox;
using ui::controls::PlainText;

namespace {

// Translates at the moment of the call, so a text already on a control stays in the old language
// until it is set again; retranslate does that.
QString generalText(char const* text)
{
    return QCoreApplication::translate("SettingsDialog", text);
}

// The box stands under the "Hardware Acceleration" title, which is why Software reads "Disable". A
// type that is neither Automatic nor Software gets the Vulkan label, so a further type in the list
// would need a case of its own here.
QString renderTypeText(RenderType type)
{
    switch (type) {
    case RenderType::Automatic:
        return generalText("Auto (Use when available)");
    case RenderType::Software:
        return generalText("Disable");
    default:
        return generalText("Vulkan (Hardware)");
    }
}

// The stored count is one less than the number of buffers it names: 0 is a single buffer, 1 a
// double one. Any other value reads as triple.
QString gpuBuffersText(int count)
{
    switch (count) {
    case 0:
        return generalText("Single Buffer");
    case 1:
        return generalText("Double Buffer (recommended)");
    default:
        return generalText("Triple Buffer");
    }
}

// A status without a text gives an empty string, which refreshStatus takes as the sign to hide the
// label.
QString accelerationText(int status)
{
    switch (status) {
    case 1:
        return generalText("Disabled (failed to initialize)");
    case 2:
        return generalText("Enabled (OpenGL)");
    case 5:
        return generalText("Enabled (Vulkan)");
    default:
        return QString();
    }
}

// Selects by the data stored with an entry, not by its position. The data must have the type given
// to addItem, an int for the boxes served here. There is no fallback entry for an unknown value,
// unlike in setVideoRenderingDevice.
void selectData(ComboBox* box, QVariant const& data)
{
    if (box)
        box->setCurrentIndex(box->findData(data));
}

// A null box is an option this page was built without; the value is then dropped.
void setChecked(CheckBox* box, bool checked)
{
    if (box)
        box->setChecked(checked);
}

} // namespace

// Plays two parts: the view that the presenter fills, and the context object of the controls'
// connections. As a member of the page it is destroyed before the QWidget base deletes the child
// widgets, and its connections end with it, so no lambda that uses the presenter can run
// afterwards.
class SettingsPage::Impl : public QObject, public ISettingsPage
{
public:
    // The presenter is built here while the widget pointers, declared after it, are not yet
    // initialised, so its constructor must not call back into the page. The same holds for the
    // page's d, which is set only once this constructor has returned: code run from here goes
    // through owner and presenter, not through page methods that use d.
    Impl(SettingsPage* owner, core::facade::Facades* core, ui::Services const& services)
        : owner(owner), core(core), presenter(this, core, services.settings, services.hiddenFeatures)
    {
        // The order matters. layOut needs the widgets and decides by their pointers what to place,
        // retranslate fills the combo boxes, and initValues comes last because a value can be
        // selected only among entries that are already there.
        makeWidgets();
        layOut();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
        retranslate();
        presenter.initValues();
    }

    // Makes a switch that hands its new state to the given function on a click. The function is
    // copied into the connection, so the caller's temporary lambda may go away. The text is left
    // to retranslate.
    CheckBox* makeCheckBox(char const* name, std::function<void(bool)> const& store)
    {
        auto* const box = new CheckBox(owner, true, CheckBox::SwitcherStyle);
        box->setObjectName(QString::fromLatin1(name));
        box->setWordWrap(true);
        connect(box, &CheckBox::clicked, this, [box, store] { store(box->isChecked()); });
        return box;
    }

    // Makes an empty box that hands over the chosen entry's data, so callers deal with stored
    // values and not with positions in the list. The entries are added later, by makeWidgets for
    // the languages and by the refill methods for the others.
    ComboBox* makeComboBox(char const* name, std::function<void(QVariant const&)> const& choose)
    {
        using namespace ui::common::types;
        auto* const box = new ComboBox(false, owner);
        box->setObjectName(QString::fromLatin1(name));
        box->setFixedSize(268_dpx, 30_dpy);
        connect(box, &ComboBox::activated, this, [box, choose](int index, int) { choose(box->itemData(index)); });
        return box;
    }

    PlainText* makeTitle()
    {
        auto* const label = new PlainText(owner);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }

    void makeWidgets()
    {
        // A local copy of the pointer for the small lambdas below to capture. It stays valid as
        // long as this object does, and the connections do not outlive it.
        SettingsPagePresenter* const p = &presenter;
        aboutLink = ui::controls::createLinkButton(QStringLiteral("info_accent"), 10, QString());
        aboutLink->setParent(owner);
        aboutLink->setObjectName(QStringLiteral("generalAbout"));
        connect(aboutLink, &ui::controls::FlatButton::clicked, this,
                [this] { ui::dialogs::about::showAboutDialog(this->core); });
        helpLink = ui::controls::createLinkButton(QStringLiteral("common_help_accent"), 10, QString());
        helpLink->setParent(owner);
        helpLink->setObjectName(QStringLiteral("generalHelpCenter"));
        connect(helpLink, &ui::controls::FlatButton::clicked, this, [] {
            // A help centre that is not configured has no address: nothing to open then.
            QString const address = core::misc::urls::helpCenter();
            if (!address.isEmpty())
                QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
        });

        languageLabel = makeTitle();
        language = makeComboBox("generalLanguage", [p](QVariant const& data) { p->setLanguage(data.toInt()); });
        // The language names are native ones, the same in every interface language, so this box is
        // filled once here and not again in retranslate. Without a core the list is asked for with
        // a null settings pointer.
        for (viewmodel::LanguageDesc const& entry : viewmodel::languages(core ? &core->settings() : nullptr))
            language->addItem(entry.nativeName, entry.value, true, false, QFont());
        rightToLeft = makeCheckBox("generalRightToLeft", [p](bool on) { p->setIsRightToLeftTextEnabled(on); });
        rightToLeftInfo = new ui::controls::IconedButton(QStringLiteral("common_help_accent"), owner);
        rightToLeftInfo->setCursor(Qt::PointingHandCursor);

        darkMode = new CheckBox(new DarkModeSwitcher(QStringLiteral(":images/settings_dialog/general/small/")), owner);
        darkMode->setObjectName(QStringLiteral("generalDarkMode"));
        connect(darkMode, &CheckBox::clicked, this, [this] { presenter.setUseDarkTheme(darkMode->isChecked()); });
        // From here on, controls the presenter has no option for are not made and stay null. Any
        // code added for such a control has to check its pointer, as layOut, retranslate and
        // setChecked do.
        if (p->haveAutoStartOption())
            autoStart = makeCheckBox("generalAutoStart", [p](bool on) { p->setAutoStartEnabled(on); });
        if (p->haveAutoUpdateNotificationOption())
            newVersions =
                makeCheckBox("generalNewVersions", [p](bool on) { p->setEnableNotificationAboutNewVersion(on); });
        if (p->haveHTMLNotificationOption())
            htmlNotifications =
                makeCheckBox("generalHtmlNotifications", [p](bool on) { p->setHtmlNotificationsEnabled(on); });
        asynchronous = makeCheckBox("generalAsynchronous", [p](bool on) { p->setAsynchronousTransmission(on); });
        forceResolution =
            makeCheckBox("generalForceResolution", [p](bool on) { p->setForceDriverOutputResolution(on); });
        keepConnected = makeCheckBox("generalKeepConnected", [p](bool on) { p->setRenderWhileHidden(on); });
        if (p->haveSmallerMinimumWindowSizeOption())
            smallerWindow =
                makeCheckBox("generalSmallerWindow", [p](bool on) { p->setEnableSmallerMinimumWindowSize(on); });
        if (p->haveShowOverlayWhenHiddenOption())
            overlayWhenHidden =
                makeCheckBox("generalOverlayWhenHidden", [p](bool on) { p->setShowOverlayWhenHiddenEnabled(on); });

        accelerationLabel = makeTitle();
        accelerationStatusText = new PlainText(owner);
        accelerationStatusText->setObjectName(QStringLiteral("generalAccelerationStatus"));
        accelerationStatusText->setWordWrap(true);
        renderType = makeComboBox("generalRenderType",
                                  [p](QVariant const& data) { p->setVideoRenderType(RenderType(data.toInt())); });
        gpuBuffers =
            makeComboBox("generalGpuBuffers", [p](QVariant const& data) { p->setGpuBuffersCount(data.toInt()); });
        if (p->haveVirtualWebcamsSection())
            makeWebcamsList();
        // The label and the box are made together or not at all, so a check of device covers
        // deviceLabel too.
        if (p->haveVideoRenderingDeviceOption()) {
            deviceLabel = makeTitle();
            device = makeComboBox("generalDevice",
                                  [p](QVariant const& data) { p->setVideoRenderingDevice(data.toString()); });
        }
        for (int i = 0; i < 3; ++i) {
            separators[i] = new ui::controls::SimpleColoredWidget(owner);
            separators[i]->setFixedHeight(ui::common::types::DPIY(1));
        }
    }

    // The list asks for the form; the page first shows the stored name again, so the form opens on what is in
    // force, then hands the request to its host.
    void makeWebcamsList()
    {
        webcams = new ui::settings::virtual_webcams::ItemsList(owner);
        webcams->setObjectName(QStringLiteral("generalVirtualWebcams"));
        connect(webcams, &ui::settings::virtual_webcams::ItemsList::addClicked, this, [this] {
            presenter.reloadVirtualWebcamsList();
            emit owner->virtualWebcamCreationRequested();
        });
        connect(webcams, &ui::settings::virtual_webcams::ItemsList::editClicked, this, [this](QString const& name) {
            presenter.reloadVirtualWebcamsList();
            emit owner->virtualWebcamEditRequested(name);
        });
        // There is one camera, which cannot be removed: the request changes nothing.
        connect(webcams, &ui::settings::virtual_webcams::ItemsList::deleteClicked, this, [](QString const&) {});
        // Passed on unchanged as the page's own signal, for the host to act on.
        connect(webcams, &ui::settings::virtual_webcams::ItemsList::needShowWidgetToUser, owner,
                &SettingsPage::needShowWidgetToUser);
    }

    // Builds the page from the inside out: content holds the rows with side margins, outer adds
    // the webcam list below them, and the holder with all of it goes into the scroll area that
    // fills the page. Sizes are scaled when this runs and are not worked out again on a theme or
    // language change.
    void layOut()
    {
        using namespace ui::common::types;
        auto* const content = new QVBoxLayout;
        content->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        content->setSpacing(0);
        auto* const links = new QHBoxLayout;
        links->setContentsMargins(0, 0, 0, 0);
        links->setSpacing(8_dpx);
        links->addWidget(aboutLink);
        links->addWidget(helpLink);
        links->addStretch();
        content->addLayout(links);
        content->addSpacing(10_dpy);
        content->addWidget(languageLabel, 0, Qt::AlignLeft);
        content->addSpacing(4_dpy);
        content->addWidget(language, 0, Qt::AlignLeft);
        content->addSpacing(16_dpy);
        auto* const rtlRow = new QHBoxLayout;
        rtlRow->setContentsMargins(0, 0, 0, 0);
        rtlRow->setSpacing(5_dpx);
        rtlRow->addWidget(rightToLeft, 0, Qt::AlignLeft);
        rtlRow->addWidget(rightToLeftInfo, 0, Qt::AlignRight);
        rtlRow->addStretch();
        content->addLayout(rtlRow);
        content->addSpacing(16_dpy);
        content->addWidget(separators[0]);
        content->addSpacing(24_dpy);
        auto* const options = new QVBoxLayout;
        options->setSpacing(16_dpy);
        options->setContentsMargins(0, 0, 0, 0);
        // The order of this list is the order on the page. Skipping null entries keeps the 16
        // pixel spacing even: with autoStart missing, newVersions follows darkMode at the usual
        // distance.
        for (CheckBox* const box : {darkMode, autoStart, newVersions, htmlNotifications, asynchronous, forceResolution,
                                    keepConnected, smallerWindow, overlayWhenHidden})
            if (box)
                options->addWidget(box, 0, Qt::AlignLeft);
        content->addLayout(options);
        content->addSpacing(8_dpy);
        content->addWidget(separators[1]);
        content->addSpacing(16_dpy);
        auto* const accelerationRow = new QHBoxLayout;
        accelerationRow->setContentsMargins(0, 0, 0, 0);
        accelerationRow->setSpacing(0);
        accelerationRow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        accelerationRow->addWidget(accelerationLabel);
        accelerationRow->addSpacing(8_dpx);
        accelerationRow->addWidget(accelerationStatusText);
        content->addLayout(accelerationRow);
        content->addSpacing(4_dpy);
        auto* const choices = new QVBoxLayout;
        choices->setContentsMargins(0, 0, 0, 0);
        choices->setSpacing(0);
        choices->setAlignment(Qt::AlignTop);
        choices->addWidget(renderType);
        choices->addSpacing(5_dpy);
        choices->addWidget(gpuBuffers);
        content->addLayout(choices);
        // The gap above the label is added only with the box, so a page without the device choice
        // has no hole before the last separator.
        if (device) {
            content->addSpacing(16_dpy);
            content->addWidget(deviceLabel, 0, Qt::AlignLeft);
            content->addSpacing(4_dpy);
            content->addWidget(device, 0, Qt::AlignLeft);
        }
        content->addSpacing(24_dpy);
        content->addWidget(separators[2]);
        content->addSpacing(16_dpy);

        auto* const outer = new QVBoxLayout;
        outer->setContentsMargins(0, 0, 0, 16_dpy);
        outer->setSpacing(0);
        outer->setAlignment(Qt::AlignTop);
        outer->addLayout(content);
        // Added to outer and not to content, so the list spans the full width without the 16 pixel
        // side margins.
        if (webcams)
            outer->addWidget(webcams);
        // Takes the height left over in a tall window, so the rows keep their distances and stay
        // at the top.
        outer->addStretch();

        auto* const holder = new QWidget;
        holder->setLayout(outer);
        // The page's widgets move into the holder, which the scroll area shows.
        for (QObject* const child : owner->children())
            if (auto* const widget = qobject_cast<QWidget*>(child))
                widget->setParent(holder);
        scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setScrollThickness(6_dpx, 6_dpy);
        scroll->setScrollBarHiddable(true);
        scroll->setWidget(holder);
        // The page itself has this one layout with no margins; the visible margins belong to the
        // layouts inside the holder.
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }

    // Runs once on construction and again on each themeChanged. Colours and fonts are copied into
    // the controls, so a label added to the page has to be styled here to follow the theme.
    void onThemeChanged()
    {
        using namespace ui::common::types;
        auto const theme = ui::common::currentTheme();
        // With no theme there is nothing to read: the controls keep their look and the Dark Mode
        // switch its state.
        if (!theme)
            return;
        QFont title = theme->titleFont();
        title.setPixelSize(12_dpy);
        title.setWeight(57);
        QFont text = theme->textFont();
        text.setPixelSize(12_dpy);
        // deviceLabel may be null here, the other two labels are always made.
        for (PlainText* const label : {languageLabel, accelerationLabel, deviceLabel})
            if (label) {
                label->setFont(title);
                label->setTextColor(theme->text().pressed(0));
            }
        accelerationStatusText->setFont(text);
        accelerationStatusText->setTextColor(theme->text().disabled(0));
        for (ui::controls::SimpleColoredWidget* const separator : separators)
            separator->setColor(theme->backgroundDark());
        // The switch follows the theme in force, whoever changed it. A theme with any name other
        // than the standard night one shows as off.
        darkMode->setChecked(theme->name() ==
                             ui::common::theme::standardThemeName(ui::common::theme::StandardTheme::night));
    }

    // Rebuilds a box's entries and puts the choice back. The choice is remembered by its data
    // because the texts change with the language and positions may shift when the list is read
    // anew. For example, with count 1 chosen, the box is emptied, filled with the new texts, and
    // select(1) finds the entry again.
    void refill(ComboBox* box, std::function<void()> const& fill, std::function<void(QVariant const&)> const& select)
    {
        // Returns before fill is called, which lets the fill functions use their box without a
        // check of their own.
        if (!box)
            return;
        // Read before clear, which drops the entries and their data. With nothing chosen, as on
        // the first run, this stays an invalid QVariant and nothing is selected; initValues does
        // it later.
        QVariant const current = box->currentIndex() >= 0 ? box->itemData(box->currentIndex()) : QVariant();
        box->clear();
        fill();
        if (current.isValid())
            select(current);
    }

    // The data is the type as an int, the same form that setVideoRenderType searches for and the
    // activated handler turns back into a RenderType.
    void refillRenderTypes()
    {
        refill(
            renderType,
            [this] {
                for (RenderType const type : viewmodel::enumRenderTypes())
                    renderType->addItem(renderTypeText(type), int(type), true, false, QFont());
            },
            [this](QVariant const& data) { setVideoRenderType(RenderType(data.toInt())); });
    }

    void refillGpuBuffers()
    {
        refill(
            gpuBuffers,
            [this] {
                for (int const count : viewmodel::gpuBufferCounts())
                    gpuBuffers->addItem(gpuBuffersText(count), count, true, false, QFont());
            },
            [this](QVariant const& data) { setGpuBuffersCount(data.toInt()); });
    }

    // The device list is read again on every call, so a language change also picks up a changed
    // list. A chosen device that is no longer listed then shows as the default entry, through
    // setVideoRenderingDevice.
    void refillDevices()
    {
        refill(
            device,
            [this] {
                // Has to stay first: setVideoRenderingDevice falls back to index 0 and counts on
                // finding the default entry there.
                device->addItem(generalText("<System Default>"), QString(), true, false, QFont());
                for (viewmodel::RenderDeviceDesc const& entry :
                     viewmodel::enumRenderDevices(core ? &core->settings() : nullptr))
                    device->addItem(viewmodel::renderDeviceLabel(entry), entry.name, true, false, QFont());
            },
            [this](QVariant const& data) { setVideoRenderingDevice(data.toString()); });
    }

    // Both retranslate and setAccelerationStatus end up here, one with a new language and the
    // other with a new status. The label is hidden when there is no text for the status: 2 shows
    // "Enabled (OpenGL)", 0 hides it.
    void refreshStatus()
    {
        QString const text = accelerationText(acceleration);
        accelerationStatusText->setText(text);
        accelerationStatusText->setVisible(!text.isEmpty());
    }

    // Sets every translated text of the page, once on construction and then on each language
    // change. It can run at any time after makeWidgets, since refill keeps the choices and the
    // status is taken from the acceleration field. A new control needs its text set here, or it
    // stays blank.
    void retranslate()
    {
        if (autoStart)
            autoStart->setText(generalText("Run Vezmora on Startup"));
        darkMode->setText(generalText("Dark Mode"));
        refillRenderTypes();
        accelerationLabel->setText(generalText("Hardware Acceleration"));
        refreshStatus();
        refillGpuBuffers();
        asynchronous->setText(generalText("Asynchronous frame transmission"));
        keepConnected->setText(generalText("Keep my video sources connected when Vezmora is hidden"));
        keepConnected->setToolTip(generalText("Enabling this option will keep all your video sources connected when "
                                              "Vezmora is minimized to system tray"));
        if (smallerWindow)
            smallerWindow->setText(generalText("Allow smaller minimum window size"));
        if (overlayWhenHidden) {
            overlayWhenHidden->setText(generalText("Switch to Overlay Mode when Vezmora is hidden"));
            overlayWhenHidden->setToolTip(
                generalText("When enabled, Vezmora will switch to Overlay Mode if minimized to system tray"));
        }
        forceResolution->setText(generalText("Force driver output resolution"));
        if (device) {
            deviceLabel->setText(generalText("Use Video Device"));
            refillDevices();
        }
        if (newVersions)
            newVersions->setText(generalText("Notify me about new Vezmora versions"));
        if (htmlNotifications)
            htmlNotifications->setText(generalText("Enable HTML notifications"));
        languageLabel->setText(generalText("Language"));
        rightToLeft->setText(generalText("Right-to-left text"));
        rightToLeftInfo->setToolTip(generalText("Enables Right-to-left script for Titles and other text features"),
                                    Qt::TopEdge);
        aboutLink->setText(generalText("About Vezmora"));
        helpLink->setText(generalText("Help Center"));
    }

    // ISettingsPage
    void setLanguage(int value) override { selectData(language, value); }
    void setIsRightToLeftTextEnabled(bool enabled) override { setChecked(rightToLeft, enabled); }
    void setUseDarkTheme(bool enabled) override { setChecked(darkMode, enabled); }
    // The number is kept besides being shown, so that retranslate can word it again in another
    // language without asking the presenter.
    void setAccelerationStatus(int status) override
    {
        acceleration = status;
        refreshStatus();
    }
    void setVideoRenderType(RenderType type) override { selectData(renderType, int(type)); }
    void setVideoRenderingDevice(QString const& name) override
    {
        if (!device)
            return;
        // A name that is not found gives a negative index and so selects entry 0. This only
        // changes what is shown; the stored name is not touched here.
        int const index = device->findData(name);
        device->setCurrentIndex(index >= 0 ? index : 0);
    }
    void setAutoStartEnabled(bool enabled) override { setChecked(autoStart, enabled); }
    void setRenderWhileHidden(bool enabled) override { setChecked(keepConnected, enabled); }
    void setShowOverlayWhenHiddenEnabled(bool enabled) override { setChecked(overlayWhenHidden, enabled); }
    void setEnableSmallerMinimumWindowSize(bool enabled) override { setChecked(smallerWindow, enabled); }
    void setAsynchronousTransmission(bool enabled) override { setChecked(asynchronous, enabled); }
    // Greys the box out without changing its choice. No null check is needed, as this box is made
    // on every page.
    void setGpuBuffersCountEnabled(bool enabled) override { gpuBuffers->setEnabled(enabled); }
    void setGpuBuffersCount(int count) override { selectData(gpuBuffers, count); }
    void setEnableNotificationAboutNewVersion(bool enabled) override { setChecked(newVersions, enabled); }
    void setHtmlNotificationsEnabled(bool enabled) override { setChecked(htmlNotifications, enabled); }
    void setForceDriverOutputResolution(bool enabled) override { setChecked(forceResolution, enabled); }
    void setVirtualWebcamList(std::list<viewmodel::VirtualWebcamDesc> const& list) override
    {
        // Without the webcam section the list is dropped. Otherwise it is copied into the QList
        // that ItemsList takes.
        if (webcams)
            webcams->setWebcamList(QList<viewmodel::VirtualWebcamDesc>(list.begin(), list.end()));
    }
    // Shows the question and returns its answer; restarting is left to the caller.
    bool confirmRestart() override
    {
        return ui::dialogs::showWarningDialog(QString(), generalText("Vezmora will be restarted to apply changes."),
                                              true, -1);
    }

    SettingsPage* const owner;
    // May be null: the language and device lists are then asked for with null settings.
    core::facade::Facades* const core;
    // Declared before the widget pointers and so built before them and destroyed after them.
    SettingsPagePresenter presenter;
    // The last status given to setAccelerationStatus; 0, the start value, shows no status text.
    int acceleration = 0;
    // The widgets belong to their Qt parents, so these pointers own nothing and need no deletion.
    // autoStart, newVersions, htmlNotifications, smallerWindow, overlayWhenHidden, deviceLabel,
    // device and webcams stay null when the presenter lacks the option.
    ui::controls::FlatButton* aboutLink = nullptr;
    ui::controls::FlatButton* helpLink = nullptr;
    PlainText* languageLabel = nullptr;
    ComboBox* language = nullptr;
    CheckBox* rightToLeft = nullptr;
    ui::controls::IconedButton* rightToLeftInfo = nullptr;
    CheckBox* darkMode = nullptr;
    CheckBox* autoStart = nullptr;
    CheckBox* newVersions = nullptr;
    CheckBox* htmlNotifications = nullptr;
    CheckBox* asynchronous = nullptr;
    CheckBox* forceResolution = nullptr;
    CheckBox* keepConnected = nullptr;
    CheckBox* smallerWindow = nullptr;
    CheckBox* overlayWhenHidden = nullptr;
    PlainText* accelerationLabel = nullptr;
    PlainText* accelerationStatusText = nullptr;
    ComboBox* renderType = nullptr;
    ComboBox* gpuBuffers = nullptr;
    PlainText* deviceLabel = nullptr;
    ComboBox* device = nullptr;
    ui::settings::virtual_webcams::ItemsList* webcams = nullptr;
    // In order: below the language block, below the switches, and at the end of the acceleration
    // and device block.
    ui::controls::SimpleColoredWidget* separators[3] = {};
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
};

SettingsPage::SettingsPage(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

// Defined here, where Impl is complete: the unique_ptr has to delete it, and the header only
// declares it.
SettingsPage::~SettingsPage() = default;

// Lets the host have the list filled from the presenter again, for instance after a webcam form
// has closed.
void SettingsPage::reloadVirtualWebcamsList()
{
    d->presenter.reloadVirtualWebcamsList();
}

void SettingsPage::changeEvent(QEvent* event)
{
    // The type is checked before d is used, so other change events, which may come while Impl is
    // still being built, go only to the base class.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view::general

#include "moc_settings_page.cpp"
