/*
 * Works the General settings page by pointer and keyboard and compares what its controls show with
 * what the engine's settings hold. The page fixture starts the engine, shows the page and can
 * start both again on the same home, which proves that a choice was really kept. Some tests store
 * a value first and build the page afterwards, to see how it opens. Where a choice asks for a
 * restart, the answer is prepared before the choice is made, since the question comes up in the
 * middle of it.
 */
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/misc/language/language.h"
#include "libcore/settings/types/render_type.h"
#include "tests/support/main_loop_end.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/general_page_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace general_page_test {

using core::video::RenderType;
using general_page_fixture::CheckBox;
using general_page_fixture::ComboBox;
using general_page_fixture::GeneralPage;
using general_page_fixture::StandardTheme;

// Answers the restart question that comes next: OK, or the dialog's close; notes its text.
std::unique_ptr<test_support::WhenReady> answerRestart(bool accept, QString& text)
{
    // The first function tells when the question is up, the second answers it. The text is held by
    // reference, so the caller's string must outlive the returned object, and the caller must keep
    // that object until the question has been answered.
    return std::make_unique<test_support::WhenReady>([] { return general_page_fixture::shownWarning() != nullptr; },
                                                     [accept, &text] {
                                                         // Looked up again, because the condition passes on
                                                         // only yes or no and not the dialog.
                                                         auto* const dialog = general_page_fixture::shownWarning();
                                                         // Read before the answer closes the dialog.
                                                         text = dialog->message();
                                                         if (accept)
                                                             dialog->accept();
                                                         else
                                                             dialog->reject();
                                                     });
}

TEST_F(GeneralPage, EachChoiceIsStoredAndShownAfterTheProgramStartsAgain)
{
    // With the GPU back-end stored, the buffers' choice is open.
    general()->setVideoRenderType(RenderType::Metal);
    makePage();
    char const* const boxes[] = {"generalRightToLeft",       "generalNewVersions",     "generalHtmlNotifications",
                                 "generalAsynchronous",      "generalForceResolution", "generalSmallerWindow",
                                 "generalOverlayWhenHidden", "generalKeepConnected"};
    std::map<std::string, bool> wanted;
    for (char const* const name : boxes) {
        CheckBox* const box = this->box(name);
        ASSERT_NE(box, nullptr) << name;
        // The opposite of what the box shows now, so the test does not lean on the defaults: a box
        // that starts checked is expected unchecked, after the restart too.
        wanted[name] = !box->isChecked();
        test_support::pointerClick(box);
        ASSERT_EQ(box->isChecked(), wanted[name]) << name;
    }
    ComboBox* const language = combo("generalLanguage");
    // The entries carry the language's number as their data. findData gives -1 for a number that
    // is not in the list, which the next check catches.
    int const german = language->findData(7);
    ASSERT_GE(german, 0);
    choose(language, german);
    ComboBox* const buffers = combo("generalGpuBuffers");
    // Picks a count other than the one shown, so that the choice is a real change: 0 becomes 2,
    // and anything else becomes 0.
    int const wantedBuffers = currentData(buffers).toInt() == 0 ? 2 : 0;
    choose(buffers, buffers->findData(wantedBuffers));
    EXPECT_EQ(general()->languageType(), core::misc::language::intToType(7));
    EXPECT_EQ(general()->gpuBuffersCount(), wantedBuffers);

    // This deletes the page, so the control pointers taken above are dead afterwards; the checks
    // below find each control again by name.
    restartEverything();
    for (char const* const name : boxes)
        EXPECT_EQ(box(name)->isChecked(), wanted[name]) << name;
    EXPECT_EQ(currentData(combo("generalLanguage")).toInt(), 7);
    EXPECT_EQ(currentData(combo("generalGpuBuffers")).toInt(), wantedBuffers);
}

TEST_F(GeneralPage, RunOnStartupMakesAndRemovesTheAutostartEntry)
{
    makePage();
    QDir const folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/autostart"));
    // Stops the test before it could touch the autostart folder of the person running it: the path
    // must lie inside the test's own home.
    ASSERT_TRUE(folder.absolutePath().startsWith(qEnvironmentVariable("VZ_TEST_HOME")));
    // Reads the folder anew at each call; a folder that does not exist yet gives an empty list.
    auto entries = [&] { return folder.entryList({QStringLiteral("*.desktop")}, QDir::Files); };
    CheckBox* const autoStart = box("generalAutoStart");
    ASSERT_NE(autoStart, nullptr);
    ASSERT_FALSE(autoStart->isChecked());
    test_support::pointerClick(autoStart);
    EXPECT_TRUE(general()->isAutoStartEnabled());
    ASSERT_EQ(entries().size(), 1);
    restartEverything();
    EXPECT_TRUE(box("generalAutoStart")->isChecked());
    // The click goes to the new page's box, so an entry made in one run is removed in the next.
    test_support::pointerClick(box("generalAutoStart"));
    EXPECT_FALSE(general()->isAutoStartEnabled());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(GeneralPage, TheVulkanBackEndAsksForARestartAndStoresOnlyWhatIsAccepted)
{
    general()->setVideoRenderType(RenderType::Automatic);
    makePage();
    ComboBox* const type = combo("generalRenderType");
    ASSERT_EQ(type->count(), 3);
    // The entry labelled Vulkan carries RenderType::Metal as its data, so it is found by that
    // value and not by its text.
    int const vulkan = type->findData(int(RenderType::Metal));
    EXPECT_EQ(type->itemText(vulkan), QStringLiteral("Vulkan (Hardware)"));
    struct Case
    {
        // The field end is what mainLoopEnd gives back: 0 after a declined question and -1 after
        // an accepted one.
        char const* what;
        int index;
        bool accept;
        int end;
        RenderType stored;
    };
    // The declined case has to come first: it leaves Automatic stored, so the second case still
    // chooses something new.
    Case const cases[] = {
        {"cancelled", vulkan, false, 0, RenderType::Automatic},
        {"accepted", vulkan, true, -1, RenderType::Metal},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString question;
        // Made before the choice, because choose does not get past the question until somebody
        // answers it.
        auto const answer = answerRestart(c.accept, question);
        EXPECT_EQ(test_support::mainLoopEnd([&] { choose(type, c.index); }), c.end);
        EXPECT_EQ(question, QStringLiteral("Vezmora will be restarted to apply changes."));
        EXPECT_EQ(general()->videoRenderType(), c.stored);
        // After the declined question the box must have gone back to Automatic, although the
        // Vulkan row was clicked.
        EXPECT_EQ(currentData(type).toInt(), int(c.stored)) << "the box shows what is stored";
    }
}

TEST_F(GeneralPage, TheDeviceRowAndTheStatusFollowTheStoredBackEnd)
{
    // The status tells the back-end in force when a hardware one is stored: Vulkan where it started (lavapipe
    // here), the failure where the engine fell back to software.
    RenderType const running = core()->outputs().renderTypeInForce();
    QString const hardwareStatus = running == RenderType::Metal ? QStringLiteral("Enabled (Vulkan)")
                                                                : QStringLiteral("Disabled (failed to initialize)");
    struct Case
    {
        RenderType stored;
        bool deviceRow;
        QString status;
    };
    // Automatic has a device row but an empty status, since no particular back-end was asked for;
    // Software has neither.
    for (Case const& c : {Case{RenderType::Software, false, QString()}, Case{RenderType::Automatic, true, QString()},
                          Case{RenderType::Metal, true, hardwareStatus}}) {
        SCOPED_TRACE(int(c.stored));
        general()->setVideoRenderType(c.stored);
        makePage();
        // Without a device choice the control is not made at all, rather than hidden, so the
        // search by name gives null.
        EXPECT_EQ(combo("generalDevice") != nullptr, c.deviceRow);
        auto* const status = control<ui::controls::PlainText>("generalAccelerationStatus");
        EXPECT_EQ(status->text(), c.status);
        EXPECT_EQ(status->isVisible(), !c.status.isEmpty());
        EXPECT_EQ(combo("generalGpuBuffers")->isEnabled(), c.stored == RenderType::Metal);
        if (c.deviceRow) {
            ComboBox* const device = combo("generalDevice");
            EXPECT_EQ(device->itemText(0), QStringLiteral("<System Default>"));
            EXPECT_EQ(device->currentIndex(), 0) << "no device stored";
        }
        // Ends the page before the next case stores its type. Left to makePage, the old page would
        // still live while the new one was being built.
        page.reset();
    }
}

TEST_F(GeneralPage, DarkModeSwitchesTheStandardThemesAndFollowsThem)
{
    loadTheme(StandardTheme::day);
    makePage();
    CheckBox* const dark = box("generalDarkMode");
    ASSERT_FALSE(dark->isChecked());
    // The click is judged by the theme manager's current theme, not by the box, so it shows that
    // the theme itself changed.
    test_support::pointerClick(dark);
    EXPECT_EQ(application->themeManager()->currentTheme()->name(),
              ui::common::theme::standardThemeName(StandardTheme::night));
    test_support::pointerClick(dark);
    EXPECT_EQ(application->themeManager()->currentTheme()->name(),
              ui::common::theme::standardThemeName(StandardTheme::day));
    loadTheme(StandardTheme::night);
    EXPECT_TRUE(dark->isChecked()) << "a theme chosen elsewhere moves the switch";
}

TEST_F(GeneralPage, ALanguageChangeRetranslatesAndKeepsTheChoices)
{
    // The stored choices decide which entries are current: two buffers is the entry called Triple
    // Buffer, whose translation is checked below.
    general()->setVideoRenderType(RenderType::Metal);
    general()->setGpuBuffersCount(2);
    makePage();
    ComboBox* const language = combo("generalLanguage");
    QStringList before;
    for (int i = 0; i < language->count(); ++i)
        before << language->itemText(i);
    // Each key is the translation context, a bar and the source text. Only these three texts are
    // given a translation.
    test_support::TextsTranslator german({{"SettingsDialog|Triple Buffer", "Dreifachpuffer"},
                                          {"SettingsDialog|Dark Mode", "Dunkelmodus"},
                                          {"SettingsDialog|Vulkan (Hardware)", "Vulkan (Hardware, de)"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    // The entry must be the same choice in new words, which a list filled again without restoring
    // its current entry would fail.
    EXPECT_EQ(combo("generalGpuBuffers")->currentText(), QStringLiteral("Dreifachpuffer"));
    EXPECT_EQ(combo("generalRenderType")->currentText(), QStringLiteral("Vulkan (Hardware, de)"));
    EXPECT_EQ(box("generalDarkMode")->text(), QStringLiteral("Dunkelmodus"));
    QStringList after;
    for (int i = 0; i < language->count(); ++i)
        after << language->itemText(i);
    // The languages' own names must not change with the language of the interface.
    EXPECT_EQ(after, before);
    // The translator lives on this test's stack, so it is taken out of the application before it
    // ends; the second change then gives the texts back.
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
}

} // namespace general_page_test
