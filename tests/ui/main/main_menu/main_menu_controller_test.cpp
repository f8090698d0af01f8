/*
 * Chooses main menu entries through the controller and then looks at what they did to a real
 * engine root, to the stored settings and to the pages sent to the browser. The fixture attaches
 * the engine to the application object before it builds the controller and takes them down in
 * reverse. choose() opens the menu, triggers an entry found by its texts inside the menu's own
 * loop and lets the queued signal run, so the engine can be read when it returns. Layer entries
 * act on the object controller's selected layer, so a test selects one first.
 */
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/main/main_menu/menu_fixture.h"

#include "libcore/misc/urls.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/object_controller.h"
#include "ui/main/main_menu_controller.h"

#include <QRectF>

// The main of this name is defined with VZ_TEST_MAIN next to the menu's own tests. It creates a
// QApplication before any test runs, which the menu's widgets need.
VZ_USE_TEST_MAIN(widgets_application);

namespace {

using core::video::Rotation;
using main_menu_fixture::entryAt;
using main_menu_fixture::openMenuWindow;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The controller on a real engine root handed to the application object, as the program's start-up does; the
// entries are chosen in the open menu and the engine is looked at afterwards.
class MainMenuCommands : public main_menu_fixture::MainMenuTest
{
protected:
    // The base goes first because the controller is handed plain pointers to the application,
    // settings and shortcuts made there. The collection is borrowed from the root and is valid
    // only until TearDown() resets it.
    void SetUp() override
    {
        MainMenuTest::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        application->setCore(&root->facades);
        controller = std::make_unique<ui::main::MainMenuController>(application.get(), interfaceSettings.get(), shortcuts.get());
        collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
    }

    // Undoes SetUp() backwards. The controller goes while everything it was handed is still alive,
    // and the application lets go of the facades before the root that holds them is destroyed.
    void TearDown() override
    {
        controller.reset();
        // Objects given to deleteLater() are destroyed here, while the engine still exists. They
        // are asked for by event type because no event loop is running that would get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application->setCore(nullptr);
        root.reset();
        MainMenuTest::TearDown();
    }

    // A new scene in a free slot with exactly that many layers, the first drawn lowest.
    core::video::box::IBox* newScene(int layers)
    {
        // An id of -1 marks a free slot: with slots 0 and 1 taken, the loop stops at 2.
        std::size_t slot = 0;
        while (collection->idAtIndex(slot) != -1)
            ++slot;
        core::video::box::IBox* const box = collection->boxByID(collection->createBoxAtIndex(slot));
        // ASSERT_NE cannot be used in a function that returns a value, so a failure is recorded
        // here and null is returned; callers assert on the result.
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        // A new box may bring layers of its own, so the count is corrected from either side.
        // Trimming takes from the back of the list and leaves the lowest layers in place.
        while (box->layerCount() < layers)
            box->createLayer();
        while (box->layerCount() > layers)
            box->removeLayer(box->layers().back());
        QCoreApplication::processEvents();
        return box;
    }

    core::video::ObjectController* objects() const { return collection->objectController(); }

    // Each call opens the menu anew, so the path must match the texts shown at that moment; a
    // missing entry fails the test.
    void choose(QStringList const& path) { main_menu_fixture::choose(*controller, path); }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<ui::main::MainMenuController> controller;
    // Not owned: null before SetUp() and dangling once the root is gone.
    core::video::box::ICollection* collection = nullptr;
};

TEST_F(MainMenuCommands, RotationsCountQuarterTurnsModuloFourAndFlipsToggleTheirOwnFlag)
{
    core::video::box::IBox* const box = newScene(2);
    ASSERT_NE(box, nullptr);
    LayerPtr const layer = box->layers().at(1);
    objects()->selectLayer(layer);
    // Both preconditions matter: the entries act on the selection, and the expected turns below
    // are counted from no rotation.
    ASSERT_EQ(objects()->selectedLayer(), layer);
    ASSERT_EQ(layer->layerTransform().rotation, Rotation::None);

    // The fourth turn has to come back to None instead of running past Rotate270.
    Rotation const clockwise[] = {Rotation::Rotate90, Rotation::Rotate180, Rotation::Rotate270, Rotation::None};
    for (Rotation const expected : clockwise) {
        choose({"Layer", "Rotate Clockwise"});
        EXPECT_EQ(layer->layerTransform().rotation, expected);
    }
    // Counting back from None wraps at once: minus one quarter turn modulo four is three, so the
    // first expected value is Rotate270.
    Rotation const counter[] = {Rotation::Rotate270, Rotation::Rotate180, Rotation::Rotate90, Rotation::None};
    for (Rotation const expected : counter) {
        choose({"Layer", "Rotate Counter-Clockwise"});
        EXPECT_EQ(layer->layerTransform().rotation, expected);
    }

    // One turn is left on, so that the flips are tried on a rotated layer.
    choose({"Layer", "Rotate Clockwise"});
    choose({"Layer", "Flip Horizontally"});
    core::video::LayerTransform transform = layer->layerTransform();
    EXPECT_TRUE(transform.flipHorizontal);
    EXPECT_FALSE(transform.flipVertical);
    EXPECT_EQ(transform.rotation, Rotation::Rotate90) << "a flip keeps the turn";
    // The vertical flag comes on while the horizontal one goes off. An entry that wrote both
    // flags, or could only set its own, would fail the checks below.
    choose({"Layer", "Flip Vertically"});
    choose({"Layer", "Flip Horizontally"});
    transform = layer->layerTransform();
    EXPECT_FALSE(transform.flipHorizontal);
    EXPECT_TRUE(transform.flipVertical);
    choose({"Layer", "Flip Vertically"});
    EXPECT_FALSE(layer->layerTransform().flipVertical);
    // The other layer of the box was never touched.
    core::video::LayerTransform const other = box->layers().at(0)->layerTransform();
    EXPECT_EQ(other.rotation, Rotation::None);
    EXPECT_FALSE(other.flipHorizontal || other.flipVertical);
}

TEST_F(MainMenuCommands, BringToFrontAndSendToBackMoveTheSelectedLayerAndKeepTheOrderAtTheEnds)
{
    struct Case
    {
        int selected;
        char const* entry;
        // The old places read from the bottom up after the command. {1, 2, 0} means that layers 1
        // and 2 each moved down one place and layer 0 ended on top.
        std::vector<int> order;
    };
    // Layers by their place in a fresh three-layer scene, the first lowest.
    Case const cases[] = {
        {0, "Bring to front", {1, 2, 0}}, {1, "Bring to front", {0, 2, 1}}, {2, "Bring to front", {0, 1, 2}},
        {2, "Send to back", {2, 0, 1}},   {1, "Send to back", {1, 0, 2}},   {0, "Send to back", {0, 1, 2}},
    };
    // The last case for each entry picks a layer that is already at that end, where the order must
    // stay {0, 1, 2}.
    for (Case const& c : cases) {
        core::video::box::IBox* const box = newScene(3);
        ASSERT_NE(box, nullptr);
        // This list keeps the order from before the command, so that places in the table still
        // lead to the right layers after the box has reordered its own.
        QList<LayerPtr> const fresh = box->layers();
        objects()->selectLayer(fresh.at(c.selected));
        choose({"Layer", c.entry});
        QList<LayerPtr> expected;
        for (int const place : c.order)
            expected << fresh.at(place);
        EXPECT_EQ(box->layers(), expected) << c.entry << " on layer " << c.selected;
        collection->removeBoxByID(box->id());
    }
}

TEST_F(MainMenuCommands, LockShowHideAndFitActOnTheSelectedLayerOnly)
{
    core::video::box::IBox* const box = newScene(2);
    ASSERT_NE(box, nullptr);
    LayerPtr const layer = box->layers().at(0);
    LayerPtr const other = box->layers().at(1);
    objects()->selectLayer(layer);
    // A new scene's layers do not all start alike (its first one is locked): each entry inverts what it finds.
    bool const locked = layer->isLocked();
    bool const hidden = layer->isHidden();
    bool const otherLocked = other->isLocked();
    bool const otherHidden = other->isHidden();

    choose({"Layer", "Lock/Unlock"});
    EXPECT_EQ(layer->isLocked(), !locked);
    choose({"Layer", "Show/Hide"});
    EXPECT_EQ(layer->isHidden(), !hidden);
    // Choosing both again has to restore the start, which tells a toggle from an entry that sets a
    // fixed state.
    choose({"Layer", "Lock/Unlock"});
    choose({"Layer", "Show/Hide"});
    EXPECT_EQ(layer->isLocked(), locked);
    EXPECT_EQ(layer->isHidden(), hidden);

    // Fitting goes through the layer's own rule: a locked layer keeps its place.
    layer->setLock(false);
    // Differs from the full rectangle that fitting gives, so a fit that ignored the lock would
    // show. The lock comes off before the placing, because a locked layer would refuse this
    // geometry as well.
    QRectF const placed(0.25, 0.25, 0.5, 0.4);
    layer->setGeometryIfAllowed(placed);
    layer->setLock(true);
    choose({"Layer", "Fit to screen"});
    EXPECT_EQ(layer->geometry(), placed);
    layer->setLock(false);
    QRectF const otherPlace = other->geometry();
    choose({"Layer", "Fit to screen"});
    EXPECT_EQ(layer->geometry(), QRectF(0, 0, 1, 1));

    EXPECT_EQ(other->geometry(), otherPlace);
    EXPECT_EQ(other->isLocked(), otherLocked);
    EXPECT_EQ(other->isHidden(), otherHidden);
}

// Chosen with real keys, the command runs exactly once, after the menu closed, and the menu is released.
TEST_F(MainMenuCommands, AChosenEntryRunsOnceAfterTheMenuClosedAndTheMenuIsReleased)
{
    core::video::box::IBox* const box = newScene(1);
    ASSERT_NE(box, nullptr);
    LayerPtr const layer = box->layers().at(0);
    objects()->selectLayer(layer);
    QPointer<QMenu> shown;
    // One clockwise turn of an unrotated layer cannot give this value, so it remains only if the
    // step never got as far as reading the layer.
    Rotation duringMenu = Rotation::Rotate180;
    // Three Downs reach File, View and Layer, and Right opens Layer with Show/Hide highlighted.
    // Five more Downs skip the separators and land on Rotate Clockwise.
    whileOpen(
        [&](QMenu* window) {
            shown = window;
            // Layer, then in it Show/Hide, Lock/Unlock, the two flips, the two turns.
            EXPECT_TRUE(main_menu_fixture::pressKeys(
                {"Down", "Down", "Down", "Right", "Down", "Down", "Down", "Down", "Down", "Return"}));
            duringMenu = layer->layerTransform().rotation;
        },
        [&] { controller->execWithOrigin(QPoint(300, 200), 20); });
    EXPECT_EQ(openMenuWindow(), nullptr);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exactly one run gives Rotate90: none would leave None and two would give Rotate180.
    EXPECT_EQ(layer->layerTransform().rotation, Rotation::Rotate90);
    EXPECT_NE(duringMenu, Rotation::Rotate180);
    EXPECT_TRUE(shown.isNull()) << "the menu outlived its showing";
}

TEST_F(MainMenuCommands, ThePresetsEntryInvertsTheStoredSettingAndTheNextShowingSaysSo)
{
    panels()->setScenePanelShown(true);
    choose({"View", "Hide Presets Panel"});
    EXPECT_FALSE(panels()->scenePanelShown());
    // Kept in the store, not only in memory.
    controller.reset();
    // The old controller was handed the settings object that this call destroys, so it is reset
    // first and a new one is built on the new object.
    reloadSettings();
    controller = std::make_unique<ui::main::MainMenuController>(application.get(), interfaceSettings.get(), shortcuts.get());
    EXPECT_FALSE(panels()->scenePanelShown());
    // The path is itself a check: choose() fails unless the reloaded setting has given the entry
    // its Show title.
    choose({"View", "Show Presets Panel"});
    EXPECT_TRUE(panels()->scenePanelShown());
}

TEST_F(MainMenuCommands, HelpEntriesOpenTheirPagesInTheBrowserAndNothingWhereNoSiteIsSet)
{
    test_support::FakeBrowser const browser;
    core::settings::General* const general = core::settings::globalSettings()->general();
    // The forum and the web site have no address until one is set: with none there is nothing to open.
    general->setSite(core::settings::General::Site::CommunityForum, QString());
    general->setSite(core::settings::General::Site::WebSite, QString());
    // Nothing is checked yet. A page opened by either of these two would turn up as an extra item
    // in the list compared at the end.
    choose({"Help", "Community Forum"});
    choose({"Help", "Video Tutorials"});
    general->setSite(core::settings::General::Site::CommunityForum, QStringLiteral("https://forum.example.org"));
    general->setSite(core::settings::General::Site::WebSite, QStringLiteral("https://www.example.org"));
    choose({"Help", "Help Center"});
    choose({"Help", "Community Forum"});
    choose({"Help", "Video Tutorials"});

    // Asked for only after the sites are set, since the forum and tutorial addresses follow them.
    QStringList wanted = {core::misc::urls::helpCenter(), core::misc::urls::helpCommunityForum(),
                          core::misc::urls::helpVideoTutorial()};
    // The expected addresses come from the program's own functions, so their beginnings are
    // compared with fixed texts too; otherwise a wrong address could match itself.
    EXPECT_TRUE(wanted[0].startsWith(QStringLiteral("https://help.vezmora.com/"))) << wanted[0].toStdString();
    EXPECT_TRUE(wanted[1].startsWith(QStringLiteral("https://forum.example.org"))) << wanted[1].toStdString();
    EXPECT_TRUE(wanted[2].startsWith(QStringLiteral("https://www.example.org/"))) << wanted[2].toStdString();
    for (QString& address : wanted)
        address = QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
    // Waits for at least three, so that a surplus page ends the wait as well and is then caught by
    // the exact comparison.
    EXPECT_TRUE(test_support::eventually([&] { return browser.opened().size() >= 3; }, 10000));
    // Each opener runs on its own, so the pages may arrive in any order; a fourth would be an empty address.
    QTest::qWait(300);
    QStringList opened = browser.opened();
    opened.sort();
    wanted.sort();
    EXPECT_EQ(opened, wanted);
}

// Without a selected layer, without an engine or without a window, the entries do nothing and nothing breaks.
TEST_F(MainMenuCommands, EntriesWithNothingToActOnDoNothing)
{
    core::video::box::IBox* const box = newScene(1);
    ASSERT_NE(box, nullptr);
    LayerPtr const layer = box->layers().at(0);
    objects()->selectLayer(layer);
    bool const locked = layer->isLocked();
    bool const hidden = layer->isHidden();
    QRectF const place = layer->geometry();
    // The layer stays selected and the root stays alive, so the entries lack only the way from the
    // application to the engine.
    application->setCore(nullptr);
    for (char const* const entry : {"Show/Hide", "Lock/Unlock", "Flip Horizontally", "Rotate Clockwise",
                                    "Bring to front", "Send to back", "Fit to screen"})
        choose({"Layer", entry});
    // This fixture builds no main window, so there is none for the entry to raise.
    choose({"Settings"});
    EXPECT_EQ(layer->isLocked(), locked);
    EXPECT_EQ(layer->isHidden(), hidden);
    EXPECT_EQ(layer->geometry(), place);
    EXPECT_EQ(layer->layerTransform().rotation, Rotation::None);
    EXPECT_EQ(box->layers().at(0), layer);
    application->setCore(&root->facades);
}

} // namespace
