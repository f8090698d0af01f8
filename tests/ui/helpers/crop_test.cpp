#include "libcore/video/layer/layer.h"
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
#include "tests/libcore/video/layer/layer_test_support.h"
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

using core::video::layer::Layer;
using core::video::source::Source;
namespace info = core::video::source::info;

// A source of any kind that keeps the crop it is given.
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

// A real layer and player on a clock of the test's; the sources the player creates are CropSources.
class CropTest : public dialog_test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        layer = QSharedPointer<Layer>::create(&core, false);
        core::video::player::Player& player = *layer->player();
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

    // Whether showCropDialog opened the properties dialog, which the user then closes.
    bool opensDialog()
    {
        bool opened = false;
        dialog_test::whileWaiting([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* const window = qobject_cast<ui::controls::FloatingWidget*>(widget);
                auto* const dialog =
                    window ? qobject_cast<ui::dialogs::SourcePropertiesDialog*>(window->content()) : nullptr;
                if (dialog) {
                    opened = dialog->layer() == layer;
                    dialog->accept();
                }
            }
        });
        ui::crop::showCropDialog(&core, layer);
        // The check above runs at the next turn of the event loop when no dialog waited.
        QApplication::processEvents();
        return opened;
    }

    layer_test::TestCore core;
    QSharedPointer<Layer> layer;
    std::int64_t clock = 0;
    // The next sources stay loading, so that the player keeps creating.
    bool loadForever = false;
};

TEST_F(CropTest, TheItemsKindDecidesWhetherItCanBeCropped)
{
    EXPECT_FALSE(ui::crop::canLayerBeCropped(nullptr, -1));
    struct Case
    {
        QSharedPointer<info::Info> item;
        bool croppable;
    } const cases[] = {
        {QSharedPointer<info::CameraInfo>::create("Camera"), true},
        {QSharedPointer<info::ScreenInfo>::create("Screen 1"), true},
        {QSharedPointer<info::MovieInfo>::create("/x/clip.mov"), true},
        {QSharedPointer<info::PdfInfo>::create("/x/paper.pdf"), false},
        {QSharedPointer<info::PresentationInfo>::create("/x/talk.key"), false},
        {QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)), false},
    };
    for (Case const& c : cases) {
        int const id = add(c.item);
        EXPECT_EQ(ui::crop::canLayerBeCropped(layer.data(), id), c.croppable) << int(c.item->type());
    }
    // Six items: an id the playlist lacks is no item.
    EXPECT_FALSE(ui::crop::canLayerBeCropped(layer.data(), 1000));
    // A negative index is the activated item.
    play(QSharedPointer<info::PdfInfo>::create("/x/other.pdf"));
    EXPECT_FALSE(ui::crop::canLayerBeCropped(layer.data(), -1));
    EXPECT_FALSE(ui::crop::canLayerBeCropped(layer.data(), -7));
    play(QSharedPointer<info::MovieInfo>::create("/x/other.mov"));
    EXPECT_TRUE(ui::crop::canLayerBeCropped(layer.data(), -1));
}

TEST_F(CropTest, AnIndexBeyondAShortPlaylistIsNoItem)
{
    for (int i = 0; i < 3; ++i)
        add(QSharedPointer<info::MovieInfo>::create(QStringLiteral("/x/%1.mov").arg(i)));
    auto const ids = layer->player()->playlist()->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 3u);
    int const missing = *std::max_element(ids.begin(), ids.end()) + 5;
    EXPECT_FALSE(ui::crop::canLayerBeCropped(layer.data(), missing));
}

TEST_F(CropTest, TheDialogOpensForACroppableSourceButNotForAnEmptyCameraOne)
{
    EXPECT_FALSE(opensDialog()); // nothing plays yet
    ui::crop::showCropDialog(nullptr, layer);
    ui::crop::showCropDialog(&core, nullptr);

    play(QSharedPointer<info::ScreenInfo>::create("Screen 1"));
    EXPECT_TRUE(opensDialog());

    // The camera's properties have no page to show in this build: an empty dialog is not opened for a camera.
    play(QSharedPointer<info::CameraInfo>::create("Camera"));
    ASSERT_TRUE(ui::dialogs::SourcePropertiesDialog(&core, layer).isEmpty());
    EXPECT_FALSE(opensDialog());

    play(QSharedPointer<info::PdfInfo>::create("/x/paper.pdf"));
    EXPECT_FALSE(opensDialog());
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
    ui::crop::resetCrop(nullptr);
    // A blank colour is no source of ours; the call only must not touch anything.
    play(QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)));
    ui::crop::resetCrop(layer.data());
    CropSource* const pdf = play(QSharedPointer<info::PdfInfo>::create("/x/paper.pdf"));
    ASSERT_NE(pdf, nullptr);
    ui::crop::resetCrop(layer.data());
    EXPECT_EQ(pdf->crop, QRectF(0.1, 0.1, 0.5, 0.5));

    CropSource* const movie = play(QSharedPointer<info::MovieInfo>::create("/x/clip.mov"));
    ASSERT_NE(movie, nullptr);
    ui::crop::resetCrop(layer.data());
    EXPECT_EQ(movie->crop, QRectF(0, 0, 1, 1));
    EXPECT_EQ(movie->crop, Source::defaultCroppedRect());
}

} // namespace
