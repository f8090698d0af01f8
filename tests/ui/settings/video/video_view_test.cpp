/*
 * Drives the Video page with real clicks and checks each choice in up to three places: the
 * widgets, the settings group or facade, and the rows the sqlite3 program reads from the settings
 * file. The page is built lazily by the first call that looks up a widget, so a value set through
 * group() before that call tests what the page loads, and one set after it tests what the page
 * follows. The fixture puts most options back to first-start values before each test, because the
 * store is shared between them.
 */
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/video/video_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace video_view_test {

namespace {

using T = resolution::Type;

// The page's 21 sizes in row order: the types numbered 1 to 15, then six named ones whose order is
// spelled out. Other tests filter this list to get an expected list in the same order as
// tickedSizes().
QVector<T> allRowsOrder()
{
    QVector<T> order;
    for (int n = 1; n <= 15; ++n)
        order.append(T(n));
    order << T::P1440_2K << T::P2160_4K << T::P480Vertical << T::P720Vertical << T::P1350Vertical << T::P1080Vertical;
    return order;
}

} // namespace

TEST_F(VideoView, RowsReadAsSizesInTheOrderTheButtonsWalkThem)
{
    QVector<T> types;
    for (Video::Resolution* const row : view().resolutions())
        types.append(row->type());
    EXPECT_EQ(types, allRowsOrder());
    EXPECT_EQ(sizeBox(T::P1200)->text(), QStringLiteral("1600x1200"));
    EXPECT_EQ(sizeBox(T::P1350Vertical)->text(), QStringLiteral("1080x1350"));
    // 1280x720 is the size that cannot be switched off, so its box is ticked but disabled.
    EXPECT_FALSE(sizeBox(T::P720)->isEnabled());
    EXPECT_TRUE(sizeBox(T::P720)->isChecked());
}

// Each button walks every row and stores its flag; what the sqlite3 program reads and the boxes agree.
TEST_F(VideoView, SelectAllClearAllAndResetStoreTheirSizes)
{
    view();
    struct Row
    {
        char const* button;
        // Compared as a set: the loop below puts it into row order before comparing with the
        // boxes.
        QVector<T> ticked;
        // How many stored flags read 01. It is one less than the ticked sizes, as 1280x720 is
        // ticked without a stored flag: 21 ticked gives 20, the 5 defaults give 4.
        int storedOn;
    } const rows[] = {
        {"clearAll", {T::P720}, 0},
        // 1280x720 is always on and never stored.
        {"selectAll", allRowsOrder(), 20},
        {"resetToDefault", {T::P360, T::P480, T::P720, T::P1080, T::P2160_4K}, 4},
        {"clearAll", {T::P720}, 0},
    };
    // The rows run in sequence on one page, each starting from the state the last one left, so
    // clearAll is tried both from the defaults and after a reset.
    for (Row const& row : rows) {
        click(button(row.button));
        QVector<T> expected;
        for (T const type : allRowsOrder())
            if (row.ticked.contains(type))
                expected.append(type);
        EXPECT_EQ(tickedSizes(), expected) << row.button;
        EXPECT_EQ(root->facades.settings().enabledResolutions().size(), row.ticked.size()) << row.button;
        QString const stored = storedVideoValues(QStringLiteral("resolution_%"));
        EXPECT_EQ(stored.count(QStringLiteral("=01")), row.storedOn) << row.button << " " << stored.toStdString();
    }
}

TEST_F(VideoView, TheAlwaysOnSizeIgnoresItsClickAndARowStoresItsOwn)
{
    view();
    // Listens on the settings group itself, so a click on the disabled box that still reached the
    // store would be counted even if the box looked unchanged.
    QSignalSpy changed(&group(), &core::settings::Video::resolutionEnabledChanged);
    click(sizeBox(T::P720));
    EXPECT_TRUE(sizeBox(T::P720)->isChecked());
    EXPECT_EQ(changed.count(), 0);
    click(sizeBox(T::P1200));
    EXPECT_TRUE(group().isResolutionEnabled(T::P1200));
    // 13 is the number of the 1600x1200 type, which names both its box and its stored value.
    EXPECT_EQ(storedVideoValues(QStringLiteral("resolution_13")), QStringLiteral("resolution_13=01"));
    click(sizeBox(T::P1200));
    EXPECT_FALSE(group().isResolutionEnabled(T::P1200));
}

// The main box switches the kind boxes on and off without touching what they show or store.
TEST_F(VideoView, TheMainSizeWarningEnablesTheThirteenKindBoxesAndKeepsTheirValues)
{
    // Set before the first kindBox() call builds the page, so the boxes load one value of each
    // sort. The fixture's set-up resets the main warning flag but not the flags of the kinds, so
    // the test can't rely on what they held.
    group().enableNativeSizeWarningForType(SourceKind::Movie, false);
    group().enableNativeSizeWarningForType(SourceKind::NDI, true);
    QList<CheckBox*> kinds;
    for (SourceKind const kind :
         {SourceKind::Camera, SourceKind::Image, SourceKind::Movie, SourceKind::FullScreen, SourceKind::Screen,
          SourceKind::CustomArea, SourceKind::CursorArea, SourceKind::Application, SourceKind::IpCamera,
          SourceKind::Youtube, SourceKind::PocketStage, SourceKind::NDI, SourceKind::Presentation})
        kinds.append(kindBox(kind));
    for (CheckBox* const kind : kinds) {
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->isEnabled());
    }
    // The trailing underscore in the pattern keeps the main box, named plain sizeWarning, out of
    // the count. Thirteen matches mean that no kind beyond those listed has a box.
    EXPECT_EQ(view().findChildren<CheckBox*>(QRegularExpression(QStringLiteral("^sizeWarning_"))).size(), 13);
    EXPECT_EQ(kindBox(SourceKind::Game), nullptr);
    EXPECT_EQ(kindBox(SourceKind::Movie)->text(), QStringLiteral("Movie"));
    EXPECT_EQ(kindBox(SourceKind::Presentation)->text(), QStringLiteral("PowerPoint"));

    click(box("sizeWarning"));
    EXPECT_FALSE(group().isNativeSizeWarningEnabled());
    for (CheckBox* const kind : kinds)
        EXPECT_FALSE(kind->isEnabled());
    EXPECT_FALSE(kindBox(SourceKind::Movie)->isChecked());
    EXPECT_TRUE(kindBox(SourceKind::NDI)->isChecked());
    EXPECT_FALSE(group().isNativeSizeWarningEnabledForType(SourceKind::Movie));
    EXPECT_TRUE(group().isNativeSizeWarningEnabledForType(SourceKind::NDI));

    click(box("sizeWarning"));
    for (CheckBox* const kind : kinds)
        EXPECT_TRUE(kind->isEnabled());
    // Movie was stored as false, so one click after re-enabling must turn it on, which shows that
    // the box works again.
    click(kindBox(SourceKind::Movie));
    EXPECT_TRUE(group().isNativeSizeWarningEnabledForType(SourceKind::Movie));
}

TEST_F(VideoView, FromTheBeginningFollowsAutoPlayButKeepsItsStoredValue)
{
    // Both flags are on before the page is built, so it starts with the dependent box enabled and
    // ticked.
    group().enableAutoPlayVideoFileWhenSwitchOn(true);
    group().enableAutoPlayVideoFileFromBegin(true);
    view();
    EXPECT_TRUE(box("fromStart")->isEnabled());
    EXPECT_TRUE(box("fromStart")->isChecked());

    click(box("autoPlay"));
    EXPECT_FALSE(group().isAutoPlayVideoFileWhenSwitchOnEnabled());
    EXPECT_FALSE(box("fromStart")->isEnabled());
    EXPECT_FALSE(box("fromStart")->isChecked());
    // Box and store part ways here: switching auto-play off unticks the dependent box, but the
    // stored flag stays true.
    EXPECT_TRUE(group().isAutoPlayVideoFileFromBeginEnabled()) << "the stored value stays";

    click(box("autoPlay"));
    EXPECT_TRUE(box("fromStart")->isEnabled());
    EXPECT_FALSE(box("fromStart")->isChecked()) << "shown unticked until clicked";
    // Two clicks are needed because the box shows unticked while the store still holds true: the
    // first ticks it, the second unticks it and stores false. One click would leave the stored
    // flag on.
    click(box("fromStart"));
    click(box("fromStart"));
    EXPECT_FALSE(group().isAutoPlayVideoFileFromBeginEnabled());
    click(box("autoPause"));
    EXPECT_TRUE(group().isAutoPauseVideoFileWhenSwitchOffEnabled());
}

// Values another part of the program changes show at once; the frame rate and the size warnings show what was
// stored when the page was made.
TEST_F(VideoView, ValuesChangedElsewhereShowExceptTheRateAndTheWarnings)
{
    // The page has to exist before the changes below, otherwise it would simply load them when
    // built.
    view();
    group().enableLivePreviewAntialiasing(false);
    group().setAutoTurnOnTitle(true);
    group().setRotateVerticalVideoWhenDriverIsHorizontal(false);
    group().enableAutoPauseVideoFileWhenSwitchOff(true);
    group().enableAutoPlayVideoFileWhenSwitchOn(true);
    group().setResolutionEnabled(T::P1200, true);
    group().setLiveRendererMode(core::video::LiveRendererMode::Software);
    group().setFps(60);
    group().enableNativeSizeWarning(false);
    QApplication::processEvents();
    EXPECT_FALSE(box("antialiasing")->isChecked());
    EXPECT_TRUE(box("titles")->isChecked());
    EXPECT_FALSE(box("rotation")->isChecked());
    EXPECT_TRUE(box("autoPause")->isChecked());
    EXPECT_TRUE(box("autoPlay")->isChecked());
    EXPECT_TRUE(box("fromStart")->isEnabled());
    EXPECT_TRUE(sizeBox(T::P1200)->isChecked());
    EXPECT_EQ(currentData(combo("renderer")).toInt(), 1);
    // 30 is the rate the fixture stored before the page was built; the later 60 does not move the
    // list.
    EXPECT_EQ(currentData(combo("fps")).toInt(), 30);
    EXPECT_TRUE(box("sizeWarning")->isChecked());
}

TEST_F(VideoView, TheRateListStoresItsRateAndTheEngineFollows)
{
    ComboBox* const fps = combo("fps");
    QStringList texts;
    for (int i = 0; i < fps->count(); ++i)
        texts << fps->itemText(i);
    EXPECT_EQ(texts, (QStringList{" 5", "10", "15", "20", "25", "30", "60"}));
    EXPECT_EQ(currentData(fps).toInt(), 30);
    ASSERT_TRUE(choose(fps, 15));
    EXPECT_EQ(group().fps(), 15);
    // The helper shows the last byte in hex, so 15 reads as 0F.
    EXPECT_EQ(storedVideoValues(QStringLiteral("fps")), QStringLiteral("fps=0F"));
    // The stored rate is checked at once, but the engine's output rate is given up to five seconds
    // while events run.
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return root->facades.settings().outputFrameRate() == 15; }, 5000));
}

TEST_F(VideoView, TheRendererListStoresItsModeAndALanguageChangeReselectsIt)
{
    ComboBox* const renderer = combo("renderer");
    ASSERT_EQ(renderer->count(), 3);
    EXPECT_EQ(renderer->itemText(2), QStringLiteral("OpenGL"));
    QSignalSpy changed(&root->facades.settings(), &core::facade::Settings::liveRendererModeChanged);
    ASSERT_TRUE(choose(renderer, 2));
    EXPECT_EQ(group().liveRendererMode(), core::video::LiveRendererMode::OpenGL);
    EXPECT_EQ(storedVideoValues(QStringLiteral("live_renderer_mode")), QStringLiteral("live_renderer_mode=02"));
    EXPECT_EQ(changed.count(), 1);

    test_support::TextsTranslator german(
        {{"SettingsDialog|Software", "Software-Zeichnung"}, {"SettingsDialog|Video Settings", "Video-Einstellungen"}});
    // Installed before the language change, so that the texts are looked up again with the
    // translator in place.
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(renderer->itemText(1), QStringLiteral("Software-Zeichnung"));
    // Checked by item data, not by text, since the texts have just changed: 2 is still the OpenGL
    // entry chosen above.
    EXPECT_EQ(currentData(renderer).toInt(), 2);
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Video-Einstellungen"));
    // Puts the untranslated texts back, as the application's translators would otherwise affect
    // what follows while this one lives.
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
}

TEST_F(VideoView, TheSimpleBoxesStoreTheirFlags)
{
    view();
    struct Row
    {
        char const* box;
        // Serves both as the search pattern for the stored value and as the name expected in the
        // result.
        char const* key;
    } const rows[] = {
        {"antialiasing", "live_preview_antialiasing"},
        {"titles", "auto_turn_on_title"},
        {"rotation", "rotate_vertical_video_when_driver_is_horiz"},
    };
    for (Row const& row : rows) {
        // The expected byte is the opposite of the starting state: antialiasing and rotation start
        // on and store 00, titles starts off and stores 01.
        bool const before = box(row.box)->isChecked();
        click(box(row.box));
        EXPECT_NE(box(row.box)->isChecked(), before) << row.box;
        EXPECT_EQ(storedVideoValues(QString::fromLatin1(row.key)),
                  QString::fromLatin1(row.key) + (before ? QStringLiteral("=00") : QStringLiteral("=01")))
            << row.box;
    }
}

// The quality menu asks the settings for the sizes it offers: exactly those ticked here.
TEST_F(VideoView, TheTickedSizesAreTheOnesOffered)
{
    // Also unticks the default sizes, 1080 among them, which the refusal below depends on.
    click(button("clearAll"));
    click(sizeBox(T::P1200));
    click(sizeBox(T::P1080Vertical));
    // The list comes in row order and includes 1280x720, though nothing here clicked it.
    EXPECT_EQ(root->facades.settings().enabledResolutions(), (QVector<T>{T::P720, T::P1200, T::P1080Vertical}));
    EXPECT_TRUE(root->facades.settings().setResolution(T::P1200));
    EXPECT_FALSE(root->facades.settings().setResolution(T::P1080)) << "not ticked";
    // The refused size leaves the earlier choice in force.
    EXPECT_EQ(root->facades.settings().resolution(), T::P1200);
}

} // namespace video_view_test
