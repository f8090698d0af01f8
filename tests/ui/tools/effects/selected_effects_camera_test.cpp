// Showing and hiding an effect in the selected effects, seen where every other program sees the scene: the engine
// root's own virtual device runs the camera-extension program on a PipeWire session of the test's own, and
// gst-launch-1.0's pipewiresrc reads the camera's node. The effect's colour is in the frames while its row is shown
// and gone once the row's eye hides it.

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/selected_effect_widget.h"
#include "ui/tools/effects/selected_effects_list_view.h"
#include "ui/tools/effects/selected_effects_view.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

// Runs a click in the effects panel through to the camera's output and judges it by the share of
// red pixels. The fixture builds a scene of one plain layer and a stack object with one red
// picture effect, opens the panel over that stack, then starts a reader on the camera's node. The
// test polls the reader's latest frame before and after each change of the row's eye. Set-up goes
// from scene to panel to reader, each step using the one before, and TearDown undoes it from the
// reader back.
VZ_USE_TEST_MAIN(interface_application);

namespace selected_effects_camera_test {

namespace {

// Red 120 is under the 180 that redShare asks for and green 110 is over its limit of 90, so the
// bare layer counts as no red at all.
QColor const layerColour(120, 110, 100);

// The share of the frame's pixels in the effect's own saturated red.
double redShare(QImage const& frame)
{
    // -1 meets neither condition the test uses, above 0.005 or equal to 0, so a missing frame
    // cannot pass for a hidden effect.
    if (frame.isNull())
        return -1;
    // A fixed 160 by 90 gives 14400 pixels whatever the camera's size. The test's limit of 0.005
    // is then 72 pixels, so 73 red ones are needed to pass it.
    QImage const small = frame.scaled(160, 90).convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            QColor const c = small.pixelColor(x, y);
            // The picture's 230, 20, 20 leaves a margin of 50 in red and 70 in green and blue for
            // shifts in colour on the way through the camera.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    }
    return double(red) / (small.width() * small.height());
}

} // namespace

class SelectedEffectsCamera : public camera_session::CameraSession
{
protected:
    SelectedEffectsCamera() : CameraSession("selected") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        ASSERT_TRUE(dir.isValid());
        root->onMainWindowShown();
        auto* const collection = root->videoCore()->boxCollection();
        live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->setPipMode(core::video::pip::FreePip));
        // The live scene keeps one layer of a plain colour over the whole frame.
        while (live->layerCount() > 1)
            live->removeLayer(live->layers().back());
        // The loop above leaves at most one layer; a scene that had none gets a new one.
        layer = live->layerCount() > 0 ? live->layers().front() : live->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        // The layer's position in the scene picks its id from the facade's order. A position
        // outside that list gives 0, which the next check rejects.
        int const layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer), 0);
        ASSERT_GT(layerId, 0);
        auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(layerColour);
        // Ten minutes, far beyond the longest single wait here of 30 seconds, so the background
        // does not run out during the test.
        item->setDuration(std::chrono::seconds(600));
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSource(item);
        ASSERT_TRUE(facades->layers().activateItem(layerId, layer->player()->playlist()->orderedIdentifiers()[0]));

        // A red picture effect on a stack object of the live scene.
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(QColor(230, 20, 20));
        QString const path = dir.filePath(QStringLiteral("Crimson.png"));
        ASSERT_TRUE(picture.save(path));
        QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
        facades->effects().addEffect(path);
        // Runs the event loop until the signal comes; the hash it carries is what the stack is
        // filled with below.
        ASSERT_TRUE(added.wait(20000));
        hash = added.last().at(0).value<core::video::effects::EffectHash>();
        core::video::IObjectItem* const made =
            live->createObjectItem(core::video::IObjectItem::Type::EffectStack, true);
        ASSERT_NE(made, nullptr);
        object = QSharedPointer<core::video::IObjectItem>(made);
        live->objectList()->appendObject(object);
        // Asks for the last effects object, so it must follow the append above.
        stackObject = facades->objects().lastObject(live->id(), core::facade::SelectedKind::Effects);
        ASSERT_GT(stackObject, 0);
        ASSERT_GE(facades->effectCatalog().pushBackInstance(stackObject, hash), 0);

        manager = std::make_unique<ui::tools::effects::EffectManager>(facades.get(), stackObject);
        view = std::make_unique<ui::tools::effects::SelectedEffectsView>(manager.get());
        view->setGeometry(900, 60, 300, 200);
        view->show();
        // The clicks go to screen coordinates, so the window has to be on screen before any of
        // them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return row() != nullptr; }));

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<camera_reader::CameraReader>(nodeName,
                                                               QDir::homePath() + QStringLiteral("/selected-reader"));
        ASSERT_GT(reader->pid(), 0);
        // More than two frames prove that the stream is running before the test judges a picture.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    void TearDown() override
    {
        // The view holds a plain pointer to the manager, so it goes first; the scene object is
        // deleted only after both.
        reader.reset();
        view.reset();
        manager.reset();
        // Null when set-up stopped before making the object; live is then left alone, as it may be
        // null too.
        if (object)
            live->objectList()->deleteObject(object);
        object.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    // Null while the list is empty or when its first row is of another type. The stack holds one
    // instance, so the first row is the effect's.
    ui::tools::effects::SelectedEffectWidget* row() const
    {
        std::vector<ui::tools::effects::InstanceItemPtr> const shown = view->list()->shownItems();
        return shown.empty()
                   ? nullptr
                   : dynamic_cast<ui::tools::effects::SelectedEffectWidget*>(view->list()->rowOf(shown.front()));
    }

    // A failed check here returns from this helper only; the calling test goes on.
    static void clickAt(QWidget* widget, QPoint offset)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const global = widget->mapToGlobal(widget->rect().center() + offset);
        // Stops one pixel to the right first, so the pointer moves even if it already rests on the
        // target: for x 500 it goes to 501, then 500, then clicks.
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x() + 1), QString::number(global.y()), "sleep", "0.1", "mousemove",
             QString::number(global.x()), QString::number(global.y()), "sleep", "0.1", "click", "1"}));
        QTest::qWait(450);
    }

    // Whether the camera's frames come to show a red share the condition accepts within a few seconds.
    bool cameraShows(std::function<bool(double)> const& condition, double* seen)
    {
        // Polls for up to ten seconds, since frames already under way may still show the earlier
        // state.
        bool const shown =
            test_support::eventuallyRunningEvents([&] { return condition(redShare(reader->latest())); }, 10000);
        *seen = redShare(reader->latest());
        return shown;
    }

    QTemporaryDir dir;
    core::video::box::IBox* live = nullptr;
    QSharedPointer<core::video::layer::ILayer> layer;
    QSharedPointer<core::video::IObjectItem> object;
    core::video::effects::EffectHash hash;
    int stackObject = 0;
    std::unique_ptr<ui::tools::effects::EffectManager> manager;
    std::unique_ptr<ui::tools::effects::SelectedEffectsView> view;
    std::unique_ptr<camera_reader::CameraReader> reader;
};

TEST_F(SelectedEffectsCamera, TheRowsEyeHidesAndShowsTheEffectInTheFrames)
{
    double seen = 0;
    // Red must be seen first, or its absence later would prove nothing.
    ASSERT_TRUE(cameraShows([](double share) { return share > 0.005; }, &seen))
        << "the effect is drawn: " << seen << reader->log();

    ui::tools::effects::SelectedEffectWidget* const effect = row();
    ASSERT_NE(effect, nullptr);
    clickAt(effect, QPoint());
    QWidget* const eye = effect->findChild<QWidget*>(QStringLiteral("selectedEffectVisibility"));
    // The eye is looked up once, after the click on the row; a failed lookup fails here, before
    // the eye is clicked.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return eye && !eye->isHidden(); }));
    clickAt(eye, QPoint());
    // Waiting for the row's own state first tells a lost click from a change that did not reach
    // the frames.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !effect->isItemEnabled(); }));
    // An exact comparison works because a count of 0 divides to exactly 0; a single red pixel
    // would fail it.
    EXPECT_TRUE(cameraShows([](double share) { return share == 0; }, &seen)) << "hidden: " << seen;

    clickAt(eye, QPoint(2, 1));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return effect->isItemEnabled(); }));
    EXPECT_TRUE(cameraShows([](double share) { return share > 0.005; }, &seen)) << "shown again: " << seen;
}

} // namespace selected_effects_camera_test
