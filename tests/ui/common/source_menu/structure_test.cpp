// What the menu holds for the devices, windows, settings, layouts and clipboard at the moment it is built.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/media/camera/explorer.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "tests/support/ui_services.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include <QProcess>

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

namespace synthetic = platform::capture::synthetic;

// The helpers prepare what the menu reads and then cut its flat row list down to the part a test
// compares. They rely on visibleRows indenting each level by two spaces, so a top-level row never
// starts with a space. The state has to be arranged before the SourceMenu is constructed, since
// the tests expect its rows to show that moment.
class Structure : public SourceMenuTest
{
protected:
    // Exactly these synthetic cameras, in this order.
    static void useCameras(QStringList const& names)
    {
        // The default device would otherwise stand in the list beside the named ones. Nothing else
        // is removed here, so cameras of an earlier call have to go through synthetic::reset()
        // first.
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        for (int i = 0; i < names.size(); ++i)
            synthetic::addDevice(names.at(i).toStdString(), "menu-camera-" + std::to_string(i),
                                 synthetic::defaultFormats());
    }

    // The assertion returns from this helper only: a camera that is refused marks the test as
    // failed, but the calling test runs on.
    static void addIpCamera(QString const& name)
    {
        core::settings::IPCameraDescriptor camera;
        camera.name = name;
        camera.url = QStringLiteral("rtsp://127.0.0.1:8554/") + name;
        ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(camera)) << name.toStdString();
    }

    // The top-level rows after the playlist sub-menu's, with their own sub-menus.
    static QStringList afterPlaylist(QStringList const& rows)
    {
        // The whole row has to match, so an indented row of another sub-menu is not taken for this
        // one. A missing sub-menu gives a marker row instead of an empty list, because an empty
        // list is a valid result, as in the case "split, not forced".
        int at = rows.indexOf(QStringLiteral("Playlist >"));
        if (at < 0)
            return {QStringLiteral("<no playlist>")};
        ++at;
        // Skips the sub-menu's own rows by their indentation: from "Playlist >", "  Add new",
        // "---", "Clear layer" the result starts at "---". When nothing follows the sub-menu, the
        // index reaches the size and the result is empty.
        while (at < rows.size() && rows.at(at).startsWith(QStringLiteral("  ")))
            ++at;
        return rows.mid(at);
    }

    // The rows from the first to the one before `before` (all when it is not there).
    static QStringList head(QStringList const& rows, QString const& before)
    {
        // Matches the full row with its indentation and its " >". "App Window >" is therefore
        // found in the rows of the Desktop sub-menu taken by rowsOf, but not in those of the whole
        // menu, where it is indented.
        int const end = rows.indexOf(before);
        return end < 0 ? rows : QStringList(rows.mid(0, end));
    }
};

// The whole menu for a layer of a scene in the free layout, with every option on: order, texts, icons' entries,
// key hints from the shortcut manager and the entries that this build shows disabled.
TEST_F(Structure, TheFullMenuOfALayerInTheFreeLayoutListsEveryKindInOrder)
{
    useCameras({"Desk Cam"});
    // Each step of this preparation fixes a row below: the setting gives "Capture cursor [ ]", two
    // layers give "Remove layer", the unlocked layer gives "Lock layer" and not "Unlock layer",
    // and the exported layer on the clipboard gives both "Paste layer" rows.
    core::settings::globalSettings()->desktop()->enableCursorCapture(false);
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    layers.first()->setLock(false);
    putOnClipboard(box->exportLayer(layers.last()));
    SourceMenu menu(core(), true, true, true, ids(box, layers.last()), QVariant::fromValue(layers.last()), services(),
                    nullptr);
    // Whether "Custom area" and "YouTube URL" are enabled is taken from the menu itself, so the
    // list holds in either state and fixes only their place and text. "App Window >" and "App Area
    // >" have no rows below them because no window is open, and "Properties" is missing because
    // the layer is empty.
    QStringList const expected = {
        "Desk Cam",
        "---",
        "Draw",
        "Text",
        "Effects",
        "Time",
        "Titles",
        "---",
        "Images & Videos",
        "PowerPoint",
        "PDF",
        "NDI® Input >",
        "  No NDI® Inputs found (?)",
        "Mobile Device",
        "IP Cameras >",
        "  Add new",
        "Desktop >",
        "  Fullscreen",
        "  Area under cursor",
        "  App Window >",
        "  App Area >",
        QStringLiteral("  Custom area") + (main_menu_fixture::entryAt(menu, {"Desktop", "Custom area"})->isEnabled()
                                               ? QString()
                                               : QStringLiteral(" (disabled)")),
        "  ---",
        "  Draw on desktop (disabled)",
        "  Capture cursor [ ]",
        QStringLiteral("YouTube URL") + (main_menu_fixture::entryAt(menu, {"YouTube URL"})->isEnabled()
                                             ? QString()
                                             : QStringLiteral(" (disabled)")),
        "Color Source >",
        "  Black",
        "  Maroon",
        "  Green",
        "  Olive",
        "  Navy",
        "  Purple",
        "  Teal",
        "  Grey",
        "  Silver",
        "  Red",
        "  Lime",
        "  Yellow",
        "  Blue",
        "  Fuchsia",
        "  Aqua",
        "  White",
        "Video Calls >",
        "Playlist >",
        "  Add new",
        "  Open Playlist",
        "  Playlist Settings",
        "---",
        "Add new layer | Ctrl+N",
        "Remove layer | Backspace",
        "Paste layer | Ctrl+V",
        "Clear layer | Shift+Backspace",
        "Manage layers >",
        "  Bring forward | Ctrl+[",
        "  Bring to front | Ctrl+Shift+[",
        "  Send backward | Ctrl+]",
        "  Send to back | Ctrl+Shift+]",
        "  Fit to screen",
        "  Scale to source size",
        "  Lock layer | Ctrl+Shift+L",
        "  Copy layer | Ctrl+C",
        "  Paste layer | Ctrl+V",
    };
    // The lists are compared as one text with a row per line, so a failure shows the rows in full
    // and where they part.
    EXPECT_EQ(text(rows(menu)), text(expected));
    // The hints are texts only: the application's shortcuts are handled elsewhere, and a bound key would fire twice.
    std::function<void(QMenu*)> const noBoundKeys = [&](QMenu* level) {
        // Goes down through every sub-menu. It is a std::function and not a plain lambda because
        // it has to call itself by name.
        for (QAction* const action : level->actions()) {
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
            if (action->menu())
                noBoundKeys(action->menu());
        }
    };
    noBoundKeys(static_cast<QMenu*>(menu.qMenu()));
}

TEST_F(Structure, CamerasStandAtTheTopOneOrTwoDirectlyThreeInASubMenu)
{
    struct Case
    {
        QStringList cameras;
        QStringList top;
    };
    // Up to two cameras stand directly at the top and three move into "Cameras >". The separator
    // after them belongs to the cameras: with none, the menu starts at "Images & Videos".
    Case const cases[] = {
        {{}, {"Images & Videos"}},
        {{"Cam A"}, {"Cam A", "---"}},
        {{"Cam A", "Cam B"}, {"Cam A", "Cam B", "---"}},
        {{"Cam A", "Cam B", "Cam C"}, {"Cameras >", "  Cam A", "  Cam B", "  Cam C", "---"}},
    };
    auto* const box = liveBox();
    for (Case const& c : cases) {
        // Drops the cameras of the case before, which useCameras would leave in place, and brings
        // back the default device that it then removes.
        synthetic::reset();
        useCameras(c.cameras);
        // Checks the explorer before the menu is built, so that a wrong device list is not
        // mistaken for a wrong menu.
        ASSERT_EQ(core::media::camera::Explorer::instance()->cameraNames(), c.cameras);
        SourceMenu menu(core(), false, false, false, ids(box, {}), QVariant(), services(), nullptr);
        QStringList const all = rows(menu);
        QStringList top = head(all, QStringLiteral("Images & Videos"));
        // With no camera the part before "Images & Videos" is empty and would say little in a
        // failure. The first row is taken instead, which has to be "Images & Videos" itself.
        if (c.cameras.isEmpty())
            top = all.mid(0, 1);
        EXPECT_EQ(text(top), text(c.top)) << c.cameras.size() << " cameras";
        // Each camera entry carries its name for the descriptor.
        for (QString const& camera : c.cameras) {
            QStringList path = c.cameras.size() >= 3 ? QStringList{"Cameras", camera} : QStringList{camera};
            QAction* const entry = main_menu_fixture::entryAt(menu, path);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->data().toString(), camera);
        }
    }
}

TEST_F(Structure, OneDisplayGivesFullscreenTwoGiveAllDisplaysAndEachByName)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    {
        // This menu is built and gone before the monitors change; the second one below is built
        // afterwards and has to show the new layout.
        SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        EXPECT_EQ(text(head(rowsOf(menu, {"Desktop"}), "App Window >")), text({"Fullscreen", "Area under cursor"}));
    }
    // Two monitors of 640 by 480 side by side: the second starts at x = 640, where the first ends,
    // so they do not overlap.
    ASSERT_TRUE(x.replaceAutomaticMonitor("LEFT-1", 0, 0, 640, 480, true));
    ASSERT_TRUE(x.setMonitor("RIGHT-2", 640, 0, 640, 480));
    x.sync();
    SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    QStringList const desktop = head(rowsOf(menu, {"Desktop"}), "App Window >");
    EXPECT_EQ(desktop.first(), QStringLiteral("All displays"));
    // The five rows are "All displays", one for each of the two monitors, the separator and "Area
    // under cursor". With a single display there is neither a row by name nor a separator.
    EXPECT_EQ(desktop.size(), 5) << text(desktop);
    EXPECT_EQ(desktop.mid(3), QStringList({"---", "Area under cursor"})) << text(desktop);
    QStringList const displays = desktop.mid(1, 2);
    // The two rows are joined before the search, so neither their order nor the text around the
    // monitor names matters.
    EXPECT_TRUE(displays.join(' ').contains("LEFT-1") && displays.join(' ').contains("RIGHT-2")) << text(desktop);
    x.removeMonitor("RIGHT-2");
    x.sync();
}

TEST_F(Structure, EveryWindowOnScreenIsOfferedUnderAppWindowAndAppAreaWithItsNumber)
{
    {
        SourceMenu empty(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        // An empty result also proves that the sub-menu is there, since rowsOf gives a "<no ...>"
        // row for a path it cannot find.
        EXPECT_TRUE(rowsOf(empty, {"Desktop", "App Window"}).isEmpty())
            << text(rowsOf(empty, {"Desktop", "App Window"}));
        EXPECT_TRUE(rowsOf(empty, {"Desktop", "App Area"}).isEmpty());
    }
    QProcess clock;
    clock.start(QStringLiteral("xclock"), {QStringLiteral("-geometry"), QStringLiteral("160x160+50+50")});
    ASSERT_TRUE(clock.waitForStarted());
    // A started process has not necessarily put its window on screen yet, so the window list is
    // polled until the caption turns up. The result is kept in a flag and asserted only after the
    // clock has been ended.
    bool listed = test_support::eventuallyRunningEvents([] {
        for (auto const& window : core::misc::window::enumerate())
            if (window.caption.contains(QStringLiteral("xclock")))
                return true;
        return false;
    });
    if (listed) {
        SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        QStringList const windows = rowsOf(menu, {"Desktop", "App Window"});
        EXPECT_EQ(windows, rowsOf(menu, {"Desktop", "App Area"}));
        // Exactly one row is expected, so the clock has to be the only window listed; a second
        // window on the display would fail the test here.
        ASSERT_EQ(windows.size(), 1) << text(windows);
        EXPECT_TRUE(windows.first().contains(QStringLiteral("xclock")));
        QAction* const entry = main_menu_fixture::entryAt(menu, {"Desktop", "App Window", windows.first()});
        ASSERT_NE(entry, nullptr);
        // The entry's data is the window's number. toULongLong gives 0 for data that is no number,
        // so a missing value fails here as well.
        EXPECT_NE(entry->data().toULongLong(), 0u);
    }
    clock.kill();
    clock.waitForFinished();
    ASSERT_TRUE(listed) << "xclock never showed among the windows";
}

TEST_F(Structure, IpCamerasListTheConfiguredNamesByIndexAfterTheAddEntry)
{
    {
        SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        // Without a camera there is no separator either; it comes only with the first configured
        // name, as the second list shows.
        EXPECT_EQ(text(rowsOf(menu, {"IP Cameras"})), text({"Add new"}));
    }
    addIpCamera(QStringLiteral("Porch"));
    addIpCamera(QStringLiteral("Garage"));
    SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    EXPECT_EQ(text(rowsOf(menu, {"IP Cameras"})), text({"Add new", "---", "Porch", "Garage"}));
    // The add entry names no camera: choosing it brings up the settings, never a source.
    EXPECT_FALSE(main_menu_fixture::entryAt(menu, {"IP Cameras", "Add new"})->data().isValid());
    // The data is the camera's place in the settings, counted from 0 in the order added: Porch is
    // 0 and Garage is 1. The separator and "Add new" do not count.
    EXPECT_EQ(main_menu_fixture::entryAt(menu, {"IP Cameras", "Porch"})->data().toInt(), 0);
    EXPECT_EQ(main_menu_fixture::entryAt(menu, {"IP Cameras", "Garage"})->data().toInt(), 1);
}

TEST_F(Structure, CaptureCursorIsCheckedExactlyWhenTheSettingIsOn)
{
    core::settings::Desktop* const desktop = core::settings::globalSettings()->desktop();
    // Going on, off and on again covers the change in both directions. Each round builds a new
    // menu, as the mark is expected to show the setting at the time of building.
    for (bool const on : {true, false, true}) {
        desktop->enableCursorCapture(on);
        SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        QAction* const entry = main_menu_fixture::entryAt(menu, {"Desktop", "Capture cursor"});
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_EQ(entry->isChecked(), on);
    }
}

TEST_F(Structure, ColoursCarryTheirValueAndTheirStoredName)
{
    SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    auto const& colours = core::misc::embedColors();
    QStringList const names = rowsOf(menu, {"Color Source"});
    // Has to stop the test when the sizes differ, because the loop uses one index for both lists.
    ASSERT_EQ(names.size(), colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(names.at(i), colours.at(i).second);
        QAction* const entry = main_menu_fixture::entryAt(menu, QStringList{"Color Source", colours.at(i).second});
        ASSERT_NE(entry, nullptr);
        // The data holds the colour itself as a QColor, so what is chosen does not depend on
        // looking the name up again.
        EXPECT_EQ(entry->data().value<QColor>(), colours.at(i).first);
    }
}

// The layer section and the playlist sub-menu follow the layout, the layer, the clipboard and forceLayerActions.
TEST_F(Structure, TheLayerSectionFollowsLayoutLayerClipboardAndForcedActions)
{
    struct Case
    {
        char const* what;
        core::video::pip::Type mode;
        int layers;
        bool force;
        bool withLayer;
        bool clipboard;
        // The rows after the playlist sub-menu. An empty list means that the menu ends with that
        // sub-menu.
        QStringList tail;
    };
    // The rows of an unlocked layer without a paste entry; the forced case with a layer on the
    // clipboard appends "  Paste layer | Ctrl+V" itself, as the last row of the sub-menu.
    QStringList const manage = {
        "Manage layers >",          "  Bring forward | Ctrl+[",      "  Bring to front | Ctrl+Shift+[",
        "  Send backward | Ctrl+]", "  Send to back | Ctrl+Shift+]", "  Fit to screen",
        "  Scale to source size",   "  Lock layer | Ctrl+Shift+L",   "  Copy layer | Ctrl+C"};
    // The cases differ in few settings so that a failure points at its cause. One layer instead of
    // two takes away "Remove layer", no layer takes away "Manage layers >", and a split layout
    // leaves only the forced entries: "Clear layer", and "Paste layer" when the clipboard holds a
    // layer.
    Case const cases[] = {
        {"free, two layers", core::video::pip::FreePip, 2, false, true, false,
         QStringList{"---", "Add new layer | Ctrl+N", "Remove layer | Backspace"} + manage},
        {"free, one layer: it cannot go", core::video::pip::FreePip, 1, false, true, false,
         QStringList{"---", "Add new layer | Ctrl+N"} + manage},
        {"free, forced, clipboard", core::video::pip::FreePip, 2, true, true, true,
         QStringList{"---", "Add new layer | Ctrl+N", "Remove layer | Backspace", "Paste layer | Ctrl+V",
                     "Clear layer | Shift+Backspace"} +
             manage + QStringList{"  Paste layer | Ctrl+V"}},
        {"free, no layer",
         core::video::pip::FreePip,
         2,
         false,
         false,
         true,
         {"---", "Add new layer | Ctrl+N", "Remove layer | Backspace"}},
        {"split, not forced", core::video::pip::VerticallySplitted, 2, false, true, true, {}},
        {"split, forced",
         core::video::pip::VerticallySplitted,
         2,
         true,
         true,
         false,
         {"---", "Clear layer | Shift+Backspace"}},
        {"split, forced, clipboard",
         core::video::pip::VerticallySplitted,
         2,
         true,
         true,
         true,
         {"---", "Paste layer | Ctrl+V", "Clear layer | Shift+Backspace"}},
        {"global layout counts as free", core::video::pip::Global, 1, false, true, false,
         QStringList{"---", "Add new layer | Ctrl+N"} + manage},
    };
    for (Case const& c : cases) {
        core::video::box::IBox* const box = collection()->boxByID(collection()->createBoxAtIndex(1));
        ASSERT_NE(box, nullptr);
        QList<LayerPtr> const layers = layersOf(box, c.layers);
        // The layout has to be set after layersOf, which switches the scene to the free layout to
        // reach the number of layers. For the free cases nothing is left to do.
        if (c.mode != core::video::pip::FreePip)
            box->setPipMode(c.mode);
        settle();
        // The layers are read from the scene again after the layout change. Unlocking them keeps
        // the row at "Lock layer", which is the text in the expected lists.
        for (LayerPtr const& layer : box->layers())
            layer->setLock(false);
        // Without this a layer copied for one case would still be on the clipboard in the next:
        // "split, forced" expects no paste entry although cases before it put one there.
        QGuiApplication::clipboard()->clear();
        if (c.clipboard)
            putOnClipboard(box->exportLayer(box->layers().first()));
        // A null layer makes ids() give the layer ID 0 while the scene ID stays valid, which is
        // the state of "free, no layer".
        LayerPtr const layer = c.withLayer ? box->layers().last() : LayerPtr();
        SourceMenu menu(core(), c.force, false, false, ids(box, layer), QVariant(), services(), nullptr);
        QStringList const all = rows(menu);
        QStringList const tail = afterPlaylist(all);
        EXPECT_EQ(text(tail), text(c.tail)) << c.what;
        // Every case makes its own scene at index 1 and takes it away again, so that scenes do not
        // pile up from case to case.
        collection()->removeBoxByID(collection()->idAtIndex(1));
        settle();
    }
}

TEST_F(Structure, ThePlaylistSubMenuDependsOnTheLayerBeingAPlaylist)
{
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    {
        SourceMenu menu(core(), false, false, false, ids(box, {}), QVariant(), services(), nullptr);
        EXPECT_EQ(text(rowsOf(menu, {"Playlist"})), text({"Add new"}));
    }
    {
        SourceMenu menu(core(), false, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
        EXPECT_EQ(text(rowsOf(menu, {"Playlist"})), text({"Add new", "Open Playlist", "Playlist Settings"}));
    }
    // Turning the layer into a playlist replaces "Add new" by "Save Playlist"; the entries to open
    // it and for its settings stay.
    layers.last()->setAsPlaylist(true);
    SourceMenu menu(core(), false, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
    EXPECT_EQ(text(rowsOf(menu, {"Playlist"})), text({"Open Playlist", "Save Playlist", "Playlist Settings"}));
}

TEST_F(Structure, PropertiesOnlyForACroppableSourceThatIsPlayingAndWhenOffered)
{
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    LayerPtr const layer = layers.last();
    // Builds a fresh menu for each question, so the answer reflects the player at that moment, and
    // the menu is gone again on return.
    auto hasProperties = [&](bool offer, LayerPtr const& target) {
        SourceMenu menu(core(), false, offer, false, ids(box, target), QVariant(), services(), nullptr);
        return main_menu_fixture::entryAt(menu, {"Properties"}) != nullptr;
    };
    EXPECT_FALSE(hasProperties(true, layer)) << "an empty layer";

    auto const playlist = layer->player()->playlist();
    playlist->clear();
    playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)));
    layer->player()->play();
    // Waits until the colour is the current source. Otherwise the missing entry could come from a
    // layer that plays nothing, as in the check above, and not from the kind of source.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !layer->player()->currentSource().isNull(); }));
    EXPECT_FALSE(hasProperties(true, layer)) << "a colour cannot be cropped";

    playlist->clear();
    // This is the device that the reset in SetUp provides. A call of useCameras in this test would
    // remove it and leave the layer without its camera.
    playlist->pushSource(QSharedPointer<core::video::source::info::CameraInfo>::create(
        QString::fromLatin1(synthetic::defaultDeviceName)));
    layer->player()->play();
    // A current source alone is not enough, as it could still be the colour from before. The
    // player must also have finished creating, and its activated item must be in the playlist,
    // which was cleared and holds only the camera.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        auto const player = layer->player();
        return !player->isCreatingSomething() && !player->currentSource().isNull() &&
               player->playlist()->isItemExist(player->activatedItem());
    }));
    EXPECT_TRUE(hasProperties(true, layer)) << "a playing camera";
    EXPECT_FALSE(hasProperties(false, layer)) << "not offered";
    EXPECT_FALSE(hasProperties(true, LayerPtr())) << "no layer";
}

TEST_F(Structure, KeyHintsAreTheShortcutManagersSequencesOfTheMoment)
{
    // The menu reads the manager the fixture published.
    auto* const manager = shortcuts();
    // Both changes come before the menu is built. One key is replaced, so its hint must read
    // Ctrl+Alt+J and not Ctrl+N, and the other is cleared, so its row must have no hint at all.
    manager->setSequenceForShortcut(ui::shortcuts::AppShortcut::add_new_layer,
                                    QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_J));
    manager->clearShortcut(ui::shortcuts::AppShortcut::lock_unlock_layer);
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    layers.last()->setLock(true);
    SourceMenu menu(core(), false, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
    QStringList const all = rows(menu);
    EXPECT_TRUE(all.contains(QStringLiteral("Add new layer | Ctrl+Alt+J"))) << text(all);
    // contains compares whole rows, so a hint left behind this text would make the row differ and
    // the check fail.
    EXPECT_TRUE(all.contains(QStringLiteral("  Unlock layer"))) << "a locked layer, and no sequence: " << text(all);
    // Puts the default keys back, which the other tests of this file expect in their rows.
    manager->resetAllShortcuts();
}

// Made without the facades for a layer of a scene in the free layout: what the engine would list is not there, the
// object tools cannot be chosen and only the forced layer entries remain; the engine-free entries are all offered.
TEST_F(Structure, WithoutTheFacadesTheEngineEntriesListNothing)
{
    // The camera and the cursor setting are prepared so that they would show if the engine were
    // asked: with the facades the same state gives "Desk Cam" and "Capture cursor [x]".
    useCameras({"Desk Cam"});
    core::settings::globalSettings()->desktop()->enableCursorCapture(true);
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    layers.last()->setLock(false);
    // Only the first argument is null. The scene and layer IDs are real, so the missing entries
    // cannot come from a missing scene or layer.
    SourceMenu menu(nullptr, true, true, true, ids(box, layers.last()), QVariant(), services(), nullptr);
    QStringList const all = rows(menu);
    EXPECT_EQ(text(head(all, "Images & Videos")), text({"Draw (disabled)", "Text (disabled)", "Effects (disabled)",
                                                        "Time (disabled)", "Titles (disabled)", "---"}));
    EXPECT_EQ(text(rowsOf(menu, {"NDI® Input"})), text({"No NDI® Inputs found (?)"}));
    EXPECT_TRUE(all.contains(QStringLiteral("  Capture cursor [ ]"))) << text(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Color Source >"))) << text(all);
    EXPECT_EQ(text(rowsOf(menu, {"Playlist"})), text({"Add new"}));
    // No paste entry is expected even though the layer actions are forced, because SetUp cleared
    // the clipboard and this test puts nothing there.
    EXPECT_EQ(text(afterPlaylist(all)), text({"---", "Clear layer | Shift+Backspace"}));

    // The same menu with the facades, so that what is missing above is the facades' doing.
    SourceMenu full(core(), true, true, true, ids(box, layers.last()), QVariant(), services(), nullptr);
    QStringList const shown = rows(full);
    EXPECT_EQ(shown.value(0), QStringLiteral("Desk Cam")) << text(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("  Capture cursor [x]"))) << text(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("Manage layers >"))) << text(shown);
}

// A scene gone before the menu is built, named by the IDs it had: the entries that need it are left out, the sources
// stay.
TEST_F(Structure, WithoutTheBoxOnlyTheForcedClearAndPasteRemain)
{
    int const id = collection()->createBoxAtIndex(1);
    core::video::box::IBox* const box = collection()->boxByID(id);
    LayerPtr const layer = box->layers().first();
    // A QPointer turns null when its object is destroyed, so the check further down proves that
    // the scene is really gone and not merely out of the collection.
    QPointer<core::video::box::IBox> const guarded(box);
    // The IDs have to be taken while the scene is alive, since ids() reads them from the scene and
    // its layer list.
    SourceMenu::LayerMenuInfo const gone = ids(box, layer);
    // ids() gives 0 for a layer it cannot find. With 0 the test would be about a menu without a
    // layer and not about a scene that has gone.
    ASSERT_GT(gone.layerId, 0);
    collection()->removeBoxByID(id);
    settle();
    ASSERT_TRUE(guarded.isNull());
    // These bytes are no exported layer. The paste entry is expected all the same, so data of the
    // layer type on the clipboard is enough to offer it.
    putOnClipboard(QByteArray("layer"));
    SourceMenu menu(core(), true, true, false, gone, QVariant(), services(), nullptr);
    QStringList const all = rows(menu);
    EXPECT_EQ(text(afterPlaylist(all)), text({"---", "Paste layer | Ctrl+V", "Clear layer | Shift+Backspace"}));
}

} // namespace source_menu_test
