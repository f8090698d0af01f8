/*
 * Tests the General page's presenter against a page that only writes down, as lines of text, what
 * it is told. The settings behind the presenter are those of a real engine. Tests either store
 * values, let the presenter fill the page and compare the notes, or call the presenter's setters
 * and look into the stores. Notes pile up until a test clears them, which is how the filling is
 * kept apart from what a later change causes. The view model's labels and its list of types are
 * checked at the end without an engine.
 */
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/misc/language/language.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/main_loop_end.h"
#include "tests/support/test_main.h"
#include "tests/ui/interface_engine.h"
#include "ui/settings/view/general/i_settings_page.h"
#include "ui/settings/view/general/settings_page_presenter.h"
#include "ui/settings/view/general/view_model.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace general_presenter_test {

using core::video::RenderType;
using ui::settings::view::general::SettingsPagePresenter;
namespace viewmodel = ui::settings::view::general::viewmodel;

// A page that notes what it is told, as "operation=value", and answers the restart question as the test says.
class NotingPage : public ui::settings::view::general::ISettingsPage
{
public:
    void setLanguage(int value) override { note("language", value); }
    void setIsRightToLeftTextEnabled(bool on) override { note("rtl", on); }
    void setUseDarkTheme(bool on) override { note("dark", on); }
    void setAccelerationStatus(int status) override { note("status", status); }
    void setVideoRenderType(RenderType type) override { note("type", int(type)); }
    void setVideoRenderingDevice(QString const& device) override { note("device", device); }
    void setAutoStartEnabled(bool on) override { note("autostart", on); }
    void setRenderWhileHidden(bool on) override { note("keep", on); }
    void setShowOverlayWhenHiddenEnabled(bool on) override { note("overlay", on); }
    void setEnableSmallerMinimumWindowSize(bool on) override { note("smaller", on); }
    void setAsynchronousTransmission(bool on) override { note("async", on); }
    void setGpuBuffersCountEnabled(bool on) override { note("buffersEnabled", on); }
    void setGpuBuffersCount(int count) override { note("buffers", count); }
    void setEnableNotificationAboutNewVersion(bool on) override { note("versions", on); }
    void setHtmlNotificationsEnabled(bool on) override { note("html", on); }
    void setForceDriverOutputResolution(bool on) override { note("force", on); }
    // Each name stands in quotes, so that an empty name still shows: names a and b give
    // webcams="a","b", and an empty list gives webcams= alone.
    void setVirtualWebcamList(std::list<viewmodel::VirtualWebcamDesc> const& webcams) override
    {
        QStringList names;
        for (viewmodel::VirtualWebcamDesc const& webcam : webcams)
            names << QLatin1Char('"') + webcam.name + QLatin1Char('"');
        notes << QStringLiteral("webcams=") + names.join(QLatin1Char(','));
    }
    bool confirmRestart() override
    {
        // Counted whatever the answer is, so a test can tell a declined question from one that was
        // never asked.
        ++restartQuestions;
        return acceptRestart;
    }

    template <class T> void note(char const* what, T const& value)
    {
        // QVariant writes a bool as true or false and a number in digits, so note("rtl", true)
        // adds "rtl=true". The render type is cast to int by its caller for the same reason: it is
        // noted as a plain number.
        notes << QString::fromLatin1(what) + QLatin1Char('=') + QVariant(value).toString();
    }

    QStringList notes;
    int restartQuestions = 0;
    bool acceptRestart = true;
};

class GeneralPresenter : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }
    void TearDown() override
    {
        // The presenter was given the engine's and the interface's objects, so it ends before they
        // are stopped.
        presenter.reset();
        stopInterface();
    }

    core::settings::General* general() const { return root->root->settings()->general(); }

    // Only makes the presenter; the page is filled by initValues. The webcam list test relies on
    // that, as it expects a single note after one reload.
    void makePresenter()
    {
        presenter =
            std::make_unique<SettingsPagePresenter>(&page, core(), interfaceSettings(), services().hiddenFeatures);
    }

    // Declared before the presenter, which holds its address: members are destroyed in reverse
    // order, so the page is the last to go.
    NotingPage page;
    std::unique_ptr<SettingsPagePresenter> presenter;
};

TEST_F(GeneralPresenter, FillsThePageInOrderAndWithoutADeviceForTheSoftwareBackEnd)
{
    // Stored before the presenter exists, so these values can reach the page only through
    // initValues.
    general()->setVideoRenderType(RenderType::Software);
    general()->setIsRightToLeftTextEnabled(true);
    general()->setGpuBuffersCount(2);
    makePresenter();
    presenter->initValues();
    QStringList names;
    // Keeps the part before the first equals sign: "rtl=true" becomes "rtl".
    for (QString const& note : page.notes)
        names << note.section(QLatin1Char('='), 0, 0);
    // The whole list is compared, so an extra, missing or moved call fails. There is no "device"
    // in it, because the software back-end offers no choice of device.
    EXPECT_EQ(names,
              (QStringList{"language", "rtl", "dark", "autostart", "keep", "overlay", "smaller", "async", "status",
                           "type", "buffersEnabled", "buffers", "versions", "html", "force", "webcams"}));
    EXPECT_TRUE(page.notes.contains("rtl=true"));
    EXPECT_TRUE(page.notes.contains("status=0"));
    EXPECT_TRUE(page.notes.contains("type=1"));
    EXPECT_TRUE(page.notes.contains("buffersEnabled=false"));
    // The stored count is still shown while the choice of buffers is closed.
    EXPECT_TRUE(page.notes.contains("buffers=2"));
    EXPECT_FALSE(presenter->haveVideoRenderingDeviceOption());
}

TEST_F(GeneralPresenter, TheStatusTellsAHardwareChoiceTheEngineCouldNotRun)
{
    // Software where the engine fell back to it, else the back-end it runs on.
    RenderType const running = core()->outputs().renderTypeInForce();
    // The expected status depends on the machine: 1 where the engine fell back to software,
    // otherwise the number of the back-end it runs on.
    QString const hardware =
        running == RenderType::Software ? QStringLiteral("status=1") : QStringLiteral("status=%1").arg(int(running));
    struct Case
    {
        RenderType stored;
        QString status;
        QString buffersEnabled;
        bool device;
    };
    // The status and the buffers treat OpenGL like Metal here, but only Automatic and Metal offer
    // a device.
    for (Case const& c : {Case{RenderType::Automatic, "status=0", "buffersEnabled=false", true},
                          Case{RenderType::Metal, hardware, "buffersEnabled=true", true},
                          Case{RenderType::OpenGL, hardware, "buffersEnabled=true", false}}) {
        SCOPED_TRACE(int(c.stored));
        general()->setVideoRenderType(c.stored);
        // The checks only ask whether a note is among the others, so one left from an earlier case
        // could pass for this one.
        page.notes.clear();
        makePresenter();
        presenter->initValues();
        EXPECT_TRUE(page.notes.contains(c.status)) << page.notes.join(' ').toStdString();
        EXPECT_TRUE(page.notes.contains(c.buffersEnabled));
        EXPECT_EQ(presenter->haveVideoRenderingDeviceOption(), c.device);
        // Ended before the next case stores its type, so the page hears from one presenter at a
        // time.
        presenter.reset();
    }
}

TEST_F(GeneralPresenter, TheBackEndAndTheDeviceAskForARestartAndStoreOnlyWhenAccepted)
{
    general()->setVideoRenderType(RenderType::Automatic);
    general()->setVideoRenderingDevice(QStringLiteral("first"));
    makePresenter();
    struct Case
    {
        char const* what;
        bool accept;
        // Run inside mainLoopEnd and not when the table is built, so each choice meets the
        // settings left by the rows before it.
        std::function<void()> choose;
        int loopEnd;
        RenderType storedType;
        QString storedDevice;
        // The note that puts the old value back on the page after a declined question; empty when
        // the page must be told nothing.
        QString shownAgain;
    };
    // The rows build on each other, so their order matters. The declined ones leave Automatic and
    // "first" stored, the fourth empties the device, and the last therefore expects Metal with an
    // empty device. The first shows that choosing the type already stored still asks, but leaves
    // the loop's end at 0 even when accepted.
    Case const cases[] = {
        {"the stored type, accepted", true, [&] { presenter->setVideoRenderType(RenderType::Automatic); }, 0,
         RenderType::Automatic, "first", ""},
        {"another type, declined", false, [&] { presenter->setVideoRenderType(RenderType::Metal); }, 0,
         RenderType::Automatic, "first", "type=0"},
        {"another device, declined", false, [&] { presenter->setVideoRenderingDevice(QString()); }, 0,
         RenderType::Automatic, "first", "device=first"},
        {"the default device, accepted", true, [&] { presenter->setVideoRenderingDevice(QString()); }, -1,
         RenderType::Automatic, "", ""},
        {"another type, accepted", true, [&] { presenter->setVideoRenderType(RenderType::Metal); }, -1,
         RenderType::Metal, "", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        page.notes.clear();
        // Counted anew for each case, so that exactly one question is expected every time.
        page.restartQuestions = 0;
        page.acceptRestart = c.accept;
        EXPECT_EQ(test_support::mainLoopEnd(c.choose), c.loopEnd);
        EXPECT_EQ(page.restartQuestions, 1);
        EXPECT_EQ(general()->videoRenderType(), c.storedType);
        EXPECT_EQ(general()->videoRenderingDevice(), c.storedDevice);
        EXPECT_EQ(page.notes, c.shownAgain.isEmpty() ? QStringList() : QStringList{c.shownAgain});
    }
}

TEST_F(GeneralPresenter, FollowsRightToLeftTextChangedElsewhereButNotTheLanguage)
{
    makePresenter();
    presenter->initValues();
    // Drops the notes of the filling; what follows comes from the changes alone.
    page.notes.clear();
    // Turned round rather than set to a fixed value, so it is a change whatever the default is.
    general()->setIsRightToLeftTextEnabled(!general()->isRightToLeftTextEnabled());
    general()->setLanguage(core::misc::language::German);
    general()->setAutoStartEnabled(true);
    // Three settings changed but two notes are expected: the language leaves none. The value is
    // read back from the settings, so a start at false expects "rtl=true" first and
    // "autostart=true" after it.
    EXPECT_EQ(page.notes,
              (QStringList{QStringLiteral("rtl=") + (general()->isRightToLeftTextEnabled() ? "true" : "false"),
                           "autostart=true"}));
    // Switches autostart off again, so that the test does not leave it on in the home it ran in.
    general()->setAutoStartEnabled(false);
}

TEST_F(GeneralPresenter, TheWebcamListHoldsTheStoredNameAlone)
{
    makePresenter();
    presenter->reloadVirtualWebcamsList();
    // initValues was not called, so the reload's own note is the only one.
    ASSERT_EQ(page.notes.size(), 1);
    EXPECT_EQ(page.notes[0], QStringLiteral("webcams=\"%1\"").arg(general()->virtualWebcamName()));
}

TEST_F(GeneralPresenter, ChoicesReachTheStores)
{
    makePresenter();
    // The setters are called without filling the page first. They lead to three different places:
    // the engine's general settings, the interface's settings and the video settings.
    presenter->setGpuBuffersCount(0);
    EXPECT_EQ(general()->gpuBuffersCount(), 0);
    presenter->setEnableSmallerMinimumWindowSize(true);
    EXPECT_TRUE(interfaceSettings()->enableSmallerMinimumWindowSize());
    presenter->setRenderWhileHidden(true);
    EXPECT_TRUE(video()->isRenderWhileHidden());
    presenter->setLanguage(9);
    // The presenter takes a plain number and the store holds a type, so the expected value goes
    // through the same conversion.
    EXPECT_EQ(general()->languageType(), core::misc::language::intToType(9));
}

// The device's label: its name, with what applies of "default" and "external" in parentheses.
TEST(GeneralViewModel, DeviceLabelsNameDefaultAndExternal)
{
    struct Case
    {
        viewmodel::RenderDeviceDesc device;
        char const* label;
    };
    // The two flags are default and external, in that order, and the label keeps it; with neither
    // set, the parentheses are left out as well.
    for (Case const& c : {Case{{"llvmpipe", true, true}, "llvmpipe (default, external)"},
                          Case{{"eGPU", false, true}, "eGPU (external)"}, Case{{"iGPU", true, false}, "iGPU (default)"},
                          Case{{"plain", false, false}, "plain"}})
        EXPECT_EQ(viewmodel::renderDeviceLabel(c.device), QString::fromLatin1(c.label));
    // OpenGL is a render type but is not offered for choice, which agrees with the three entries
    // the page's box is expected to have.
    EXPECT_EQ(viewmodel::enumRenderTypes(),
              (QList<RenderType>{RenderType::Automatic, RenderType::Software, RenderType::Metal}));
}

} // namespace general_presenter_test
