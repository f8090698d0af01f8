#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/controls/floating_widget.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/helpers/crop.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using core::video::layer::ILayer;
using core::video::source::Source;
namespace info = core::video::source::info;

// A source of any kind that keeps the crop it is given, and the whole frame while it is loading.
class CropSource : public Source
{
public:
    CropSource(QSharedPointer<info::Info> info, int id, bool loading)
        : Source(nullptr, std::move(info), id), loading(loading)
    {}
    int state() const override { return loading ? Loading : Ready; }
    void play() override {}
    void pause() override {}
    bool isPaused() const override { return false; }
    void draw(core::video::IPainter*, QRectF const&, QSizeF*, QRect*) override {}
    unsigned int duration() const override { return 0; }
    void setPosition(float) override {}
    float position() const override { return 0.0f; }
    QSize frameSize() const override { return QSize(640, 480); }
    QRectF croppedRect() const override { return crop; }
    void setCroppedRect(QRectF const& rect) override { crop = rect; }

    QRectF crop{0.1, 0.1, 0.5, 0.5};
    bool loading;
};

// A layer of the live scene of a real engine root, named through the facades; its player runs on a clock of the
// test's and the sources it creates are CropSources.
class CropTest : public dialog_test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        auto* const collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        auto* const scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        if (scene->layerCount() == 0)
            scene->createLayer();
        layer = scene->layers().first();
        layerId = facades.layers().order(scene->id()).first();
        ASSERT_GT(layerId, 0);
        core::video::player::Player& player = *layer->player();
        player.playlist()->clear();
        player.setClock([this] { return clock; });
        player.factoryQueue().setClock([this] { return clock; });
        player.factoryQueue().setFactory(
            [this](core::video::ICore*, QSharedPointer<info::Info> info, int id) -> QSharedPointer<Source> {
                return QSharedPointer<CropSource>::create(std::move(info), id, loadForever);
            });
    }

    void TearDown() override
    {
        layer.reset();
        DialogTest::TearDown();
    }

    // Appends the item; returns its id.
    int add(QSharedPointer<info::Info> const& item)
    {
        auto const playlist = layer->player()->playlist();
        playlist->pushSource(item);
        return playlist->orderedIdentifiers().back();
    }

    // Makes the item current and lets the player create its source.
    CropSource* play(QSharedPointer<info::Info> const& item)
    {
        core::video::player::Player& player = *layer->player();
        player.activateItem(add(item));
        auto const playing = [&] { return player.currentSource() && player.currentSource()->info() == item; };
        for (int tick = 0; tick < 20 && !playing(); ++tick) {
            clock += 600;
            player.onSwitchTimerTick();
            player.factoryQueue().onTimerTick();
            QApplication::processEvents();
        }
        return player.currentSource().dynamicCast<CropSource>().data();
    }

    // Whether showCropDialog, asked for that layer, opened the properties dialog of this test's layer, which the
    // user then closes.
    bool opensDialog(core::facade::Facades* core, int id)
    {
        bool opened = false;
        dialog_test::whileWaiting([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* const window = qobject_cast<ui::controls::FloatingWidget*>(widget);
                auto* const dialog =
                    window ? qobject_cast<ui::dialogs::SourcePropertiesDialog*>(window->content()) : nullptr;
                if (dialog) {
                    opened = dialog->layerId() == layerId;
                    dialog->accept();
                }
            }
        });
        ui::crop::showCropDialog(core, id);
        // The check above runs at the next turn of the event loop when no dialog waited.
        QApplication::processEvents();
        return opened;
    }
    bool opensDialog() { return opensDialog(&facades, layerId); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    QSharedPointer<ILayer> layer;
    int layerId = 0;
    std::int64_t clock = 0;
    // The next sources stay loading, so that the player keeps creating.
    bool loadForever = false;
};

TEST_F(CropTest, TheDialogOpensForACroppableSourceButNotForAnEmptyCameraOne)
{
    EXPECT_FALSE(opensDialog()); // nothing plays yet

    struct Case
    {
        char const* name;
        QSharedPointer<info::Info> item;
        bool opens;
    } const cases[] = {
        {"screen", QSharedPointer<info::ScreenInfo>::create("Screen 1"), true},
        {"movie", QSharedPointer<info::MovieInfo>::create("/x/clip.mov"), true},
        // The camera's properties have no page to show in this build: an empty dialog is not opened for a camera.
        {"camera", QSharedPointer<info::CameraInfo>::create("Camera"), false},
        {"pdf", QSharedPointer<info::PdfInfo>::create("/x/paper.pdf"), false},
        {"presentation", QSharedPointer<info::PresentationInfo>::create("/x/talk.key"), false},
        {"colour", QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)), false},
    };
    for (Case const& c : cases) {
        ASSERT_NE(play(c.item), nullptr) << c.name;
        EXPECT_EQ(opensDialog(), c.opens) << c.name;
    }
    ASSERT_TRUE(ui::dialogs::SourcePropertiesDialog(&facades, layerId).isEmpty());
}

TEST_F(CropTest, AGoneOrUnknownLayerOpensNothing)
{
    play(QSharedPointer<info::ScreenInfo>::create("Screen 1"));
    ASSERT_TRUE(opensDialog());
    EXPECT_FALSE(opensDialog(nullptr, layerId));
    EXPECT_FALSE(opensDialog(&facades, 0));
    EXPECT_FALSE(opensDialog(&facades, layerId + 1000));

    // A scene keeps its last layer: another one is added first.
    int const gone = layerId;
    ASSERT_GT(facades.layers().addLayer(facades.layers().layer(gone)->sceneId), 0);
    ASSERT_TRUE(facades.layers().removeLayer(gone));
    layer.reset();
    EXPECT_FALSE(facades.layers().layer(gone).has_value());
    EXPECT_FALSE(opensDialog(&facades, gone));
}

TEST_F(CropTest, NothingOpensWhileThePlayerIsStillCreatingItsSource)
{
    play(QSharedPointer<info::ScreenInfo>::create("Screen 1"));
    core::video::player::Player& player = *layer->player();
    loadForever = true;
    player.activateItem(add(QSharedPointer<info::MovieInfo>::create("/x/clip.mov")));
    for (int tick = 0; tick < 3; ++tick) {
        clock += 600;
        player.onSwitchTimerTick();
        player.factoryQueue().onTimerTick();
        QApplication::processEvents();
    }
    ASSERT_TRUE(player.isCreatingSomething());
    EXPECT_FALSE(opensDialog());
}

TEST_F(CropTest, ResetGivesACroppableSourceItsWholeFrame)
{
    ui::crop::resetCrop(nullptr, layerId);
    // A blank colour is no source of ours; the call only must not touch anything.
    play(QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)));
    ui::crop::resetCrop(&facades, layerId);
    CropSource* const pdf = play(QSharedPointer<info::PdfInfo>::create("/x/paper.pdf"));
    ASSERT_NE(pdf, nullptr);
    ui::crop::resetCrop(&facades, layerId);
    EXPECT_EQ(pdf->crop, QRectF(0.1, 0.1, 0.5, 0.5));

    CropSource* const movie = play(QSharedPointer<info::MovieInfo>::create("/x/clip.mov"));
    ASSERT_NE(movie, nullptr);
    // Another layer's ID, or none, leaves the crop alone.
    ui::crop::resetCrop(nullptr, layerId);
    ui::crop::resetCrop(&facades, layerId + 1000);
    EXPECT_EQ(movie->crop, QRectF(0.1, 0.1, 0.5, 0.5));
    ui::crop::resetCrop(&facades, layerId);
    EXPECT_EQ(movie->crop, QRectF(0, 0, 1, 1));
    EXPECT_EQ(movie->crop, Source::defaultCroppedRect());
}

} // namespace
