#include "libcore/metrics/action_storage.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/tools/presets/video_box_menu_builder.h"
#include "tests/support/ui_services.h"

#include <QFileDialog>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <json/value.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::video::pip::Type;
using header_fixture::LayerPtr;
using ui::tools::presets::VideoBoxMenuBuilder;

QColor const red(0x9F, 0x0C, 0x18);

class BoxMenuBuilder : public header_fixture::HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        host = std::make_unique<QWidget>();
        host->setGeometry(200, 200, 300, 60);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override
    {
        host.reset();
        HeaderTest::TearDown();
    }

    // Runs the scene's create-source menu with the step run once it is open.
    bool runMenu(core::video::box::IBox* box, std::function<void(QMenu*)> step)
    {
        VideoBoxMenuBuilder builder(core(), test_support::uiServices());
        builder.setScene(box->id());
        builder.setParentWidget(host.get());
        whenMenuOpens(std::move(step));
        bool const shown = builder.execMenu(host->mapToGlobal(QPoint(10, 10)));
        settle();
        return shown;
    }

    std::unique_ptr<QWidget> host;
};

// The choice goes to the first layer while its playlist is empty, else to a new layer; the other layers keep what
// they play. In every layout the first layer of the scene's list is the one looked at; only the free layout offers
// the layer section.
TEST_F(BoxMenuBuilder, TheChoiceGoesToTheEmptyFirstLayerElseToANewOne)
{
    struct Case
    {
        char const* name;
        Type type;
        bool firstPlays;
        bool newLayer;
        bool layerSection;
    } const cases[] = {
        {"free, first layer empty", Type::FreePip, false, false, true},
        {"free, first layer playing", Type::FreePip, true, true, true},
        {"vertical split, first layer empty", Type::VerticallySplitted, false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const box = sceneAt(1);
        setFreeLayers(box, 1);
        ASSERT_TRUE(box->setPipMode(c.type));
        QList<LayerPtr> const before = box->layers();
        ASSERT_FALSE(before.isEmpty());
        for (LayerPtr const& layer : before)
            playlistOf(layer)->clear();
        if (c.firstPlays)
            putColour(before.front(), Qt::green);

        bool offeredLayers = false;
        ASSERT_TRUE(runMenu(box, [&](QMenu* menu) {
            offeredLayers = entry(menu, QStringLiteral("Add new layer")) != nullptr;
            chooseColour(menu, QStringLiteral("Red"));
        }));
        EXPECT_EQ(offeredLayers, c.layerSection);

        QList<LayerPtr> const after = box->layers();
        ASSERT_EQ(after.size(), before.size() + (c.newLayer ? 1 : 0));
        LayerPtr target;
        for (LayerPtr const& layer : after) {
            if (!before.contains(layer))
                target = layer;
        }
        if (!c.newLayer) {
            EXPECT_FALSE(target) << "no layer is made";
            target = before.front();
        }
        ASSERT_TRUE(target);
        EXPECT_EQ(onlyColour(target), red);
        EXPECT_TRUE(playsFirstItem(target));
        if (c.firstPlays) {
            EXPECT_EQ(onlyColour(before.front()), QColor(Qt::green)) << "the first layer keeps its playlist";
        }
        for (int i = 1; i < before.size(); ++i)
            EXPECT_TRUE(playlistOf(before[i])->empty()) << "layer " << i << " is left alone";
    }
}

// Several files chosen at once (typed into the file dialog, Return) make one playlist in their order, played once
// from its first item; the menu's use is counted.
TEST_F(BoxMenuBuilder, SeveralFilesMakeOnePlaylistPlayedOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList const names{QStringLiteral("first.png"), QStringLiteral("second.png"), QStringLiteral("third.png")};
    for (QString const& name : names) {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(QColor(20 * names.indexOf(name), 90, 160));
        ASSERT_TRUE(image.save(folder.filePath(name)));
    }
    QSettings().setValue(QStringLiteral("ui/open_media_folder"), folder.path());
    core::metrics::ActionStorage::deleteMetricsData();

    core::video::box::IBox* const box = sceneAt(1);
    setFreeLayers(box, 1);
    LayerPtr const first = box->layers().front();
    playlistOf(first)->clear();
    QSignalSpy played(first->player(), &core::video::player::IPlayer::playbackModeChanged);

    bool typed = false;
    ASSERT_TRUE(runMenu(box, [&](QMenu* menu) {
        // The dialog is modal: it is filled once it shows, while the click that opened it is still being handled.
        auto* const timer = new QTimer();
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [&typed, timer, names] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QTest::qWait(300);
            QString const text = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(names[0], names[1], names[2]);
            typed = test_support::runXdotool(
                        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}) &&
                    test_support::pressKeys({QStringLiteral("Return")});
        });
        timer->start();
        EXPECT_TRUE(pointAtEntry(menu, QStringLiteral("Images & Videos"), true));
    }));
    ASSERT_TRUE(typed);

    EXPECT_EQ(box->layerCount(), 1) << "the empty first layer took them";
    std::vector<int> const ids = playlistOf(first)->orderedIdentifiers();
    ASSERT_EQ(ids.size(), std::size_t(3));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto const image = playlistOf(first)->item(ids[i]).dynamicCast<core::video::source::info::ImageInfo>();
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(QFileInfo(image->file()).fileName(), names[int(i)]);
    }
    EXPECT_TRUE(playsFirstItem(first));
    EXPECT_EQ(played.count(), 1) << "told to play once";
    if (!played.isEmpty()) {
        EXPECT_TRUE(played.front().front().toBool());
    }

    std::string const actions = core::metrics::ActionStorage::generateJson().toStyledString();
    EXPECT_NE(actions.find("CreateSourceMenuInVideoBox"), std::string::npos) << actions;
}

// A choice that gives no source changes nothing: a cancelled file dialog, and an empty list handed back by the menu,
// neither clear the target's playlist nor make a layer.
TEST_F(BoxMenuBuilder, AChoiceWithoutSourcesChangesNothing)
{
    struct Case
    {
        char const* name;
        bool firstPlays;
        bool cancelDialog; // else the menu hands back an empty list
    } const cases[] = {
        {"cancelled dialog, first layer playing", true, true},
        {"empty list, first layer playing", true, false},
        {"empty list, first layer empty", false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const box = sceneAt(1);
        setFreeLayers(box, 1);
        LayerPtr const first = box->layers().front();
        playlistOf(first)->clear();
        if (c.firstPlays)
            putColour(first, Qt::green);

        ASSERT_TRUE(runMenu(box, [&](QMenu* menu) {
            if (c.cancelDialog) {
                auto* const timer = new QTimer();
                timer->setInterval(50);
                QObject::connect(timer, &QTimer::timeout, timer, [timer] {
                    auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (!dialog || !dialog->isVisible())
                        return;
                    timer->stop();
                    timer->deleteLater();
                    QTest::qWait(200);
                    test_support::pressKeys({QStringLiteral("Escape")});
                });
                timer->start();
                EXPECT_TRUE(pointAtEntry(menu, QStringLiteral("Images & Videos"), true));
                return;
            }
            auto* const sourceMenu = host->findChild<ui::common::SourceMenu*>();
            ASSERT_NE(sourceMenu, nullptr);
            QVariant const content = QVariant::fromValue(c.firstPlays ? LayerPtr() : first);
            emit sourceMenu->itemTriggeredCreateSources(content, {});
            emit sourceMenu->itemTriggeredCreateSources(content, {core::facade::SourceChoice()});
            menu->close();
        }));

        EXPECT_EQ(box->layerCount(), 1);
        if (c.firstPlays)
            EXPECT_EQ(onlyColour(first), QColor(Qt::green));
        else
            EXPECT_TRUE(playlistOf(first)->empty());
    }
}

// A scene removed while its menu is open takes nothing more: the colour picked afterwards goes nowhere, the scene
// that stays live is left as it was, and nothing crashes.
TEST_F(BoxMenuBuilder, ASceneRemovedWhileItsMenuIsOpenTakesNothing)
{
    for (bool const firstEmpty : {true, false}) {
        SCOPED_TRACE(firstEmpty ? "the empty first layer was the target" : "a new layer would have been made");
        core::video::box::IBox* const box = sceneAt(1);
        setFreeLayers(box, 1);
        LayerPtr const first = box->layers().front();
        playlistOf(first)->clear();
        if (!firstEmpty)
            putColour(first, Qt::green);
        int const id = box->id();
        LayerPtr const liveFirst = live()->layers().front();
        playlistOf(liveFirst)->clear();
        QSignalSpy added(playlistOf(first).data(), &core::video::player::PlayList::itemAdded);
        ASSERT_TRUE(runMenu(box, [&](QMenu* menu) {
            collection()->removeBoxByID(id);
            settle();
            chooseColour(menu, QStringLiteral("Red"));
        }));
        EXPECT_EQ(collection()->boxByID(id), nullptr);
        EXPECT_TRUE(added.isEmpty());
        EXPECT_TRUE(playlistOf(liveFirst)->empty());
        EXPECT_EQ(live()->layerCount(), 1);
    }
}

// "Add new" of "Playlist" makes a playlist layer; without a scene, a collection or facades no menu is shown.
TEST_F(BoxMenuBuilder, PlaylistRequestAndMissingSettings)
{
    core::video::box::IBox* const box = sceneAt(1);
    setFreeLayers(box, 1);
    ASSERT_TRUE(runMenu(box, [&](QMenu* menu) {
        QMenu* const playlist = openSubmenu(menu, QStringLiteral("Playlist"));
        ASSERT_NE(playlist, nullptr);
        EXPECT_TRUE(pointAtEntry(playlist, QStringLiteral("Add new"), true));
    }));
    ASSERT_EQ(box->layerCount(), 2);
    EXPECT_TRUE(box->layers().back()->isPlaylist());

    // No scene set, or one that names nothing (never one, or removed): no menu.
    VideoBoxMenuBuilder withoutScene(core(), test_support::uiServices());
    EXPECT_EQ(withoutScene.scene(), -1);
    EXPECT_FALSE(withoutScene.execMenu(QPoint(250, 250)));
    VideoBoxMenuBuilder unknown(core(), test_support::uiServices());
    unknown.setScene(987654);
    unknown.setParentWidget(host.get());
    EXPECT_FALSE(unknown.execMenu(QPoint(250, 250)));
    int const removed = sceneAt(2)->id();
    collection()->removeBoxByID(removed);
    VideoBoxMenuBuilder gone(core(), test_support::uiServices());
    gone.setScene(removed);
    EXPECT_FALSE(gone.execMenu(QPoint(250, 250)));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "nothing was shown";
    EXPECT_EQ(unknown.scene(), 987654);
    EXPECT_EQ(unknown.parentWidget(), host.get());

    // Without facades no menu opens for a living scene, though the application holds the engine.
    VideoBoxMenuBuilder withoutFacades(nullptr, test_support::uiServices());
    withoutFacades.setScene(box->id());
    withoutFacades.setParentWidget(host.get());
    EXPECT_FALSE(menuOpenedBy([&] { EXPECT_FALSE(withoutFacades.execMenu(QPoint(250, 250))); }));
}

} // namespace
