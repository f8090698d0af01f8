// The drawing panel in the real main window as an application that reads the virtual camera sees it: the engine
// root's own virtual device activates the camera-extension program on a PipeWire session of the test's own, and
// gst-launch-1.0's pipewiresrc reads the camera's node at 1280 x 720. A pen stroke dragged on the live preview
// through the X server shows along its path, and a blur area dragged out with the blur tool evens out the scene's
// grain there.

#include "core/facade/objects.h"
#include "core/facade/preview.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/video/mouse_area.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>

// A fixture puts one drawing into the live box of a real window, starts a reader on the camera's
// node, and lets the test compare frames taken before and after each gesture.
// showWindowWithDrawing has to run first: it sets the area that drag aims at and the reader that
// freshFrame asks. Gestures go out as xdotool commands at screen points, and results come back as
// images that boundsOf and varianceOf measure. Both sides use fractions of the picture, so a
// stroke dragged from 0.2 to 0.8 is expected at 0.2 to 0.8 in the camera's frame, whatever size
// the preview has on screen.
VZ_USE_TEST_MAIN(interface_application);

namespace {

using camera_reader::CameraReader;
using video_panel_fixture::waitUntil;

class DrawCamera : public camera_session::CameraSession
{
protected:
    DrawCamera() : CameraSession("draw") {}

    // Runs after a setup that stopped half way too, so what is dereferenced here is checked first.
    void TearDown() override
    {
        // The reader goes first, so that nothing reads the camera while the window and the session
        // are taken down.
        reader.reset();
        if (box && object && facades && facades->objects().object(id))
            box->objectList()->deleteObject(object);
        object.reset();
        window.reset();
        // No event loop runs at this point, so objects left to deleteLater are destroyed here by
        // hand, while the settings and shortcuts that the window was given as raw pointers still
        // exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (settings)
            settings->save(true);
        settings.reset();
        shortcuts.reset();
        CameraSession::TearDown();
    }

    // An ASSERT that fails in here leaves only this function, so the caller has to look at
    // HasFatalFailure before it goes on.
    void showWindowWithDrawing()
    {
        ASSERT_TRUE(root->videoCore()->setResolutionType(core::video::resolution::Type::P720));
        ASSERT_TRUE(waitUntil([&] { return facades->preview().frameSize() == QSize(1280, 720); }));
        settings = std::make_unique<ui::settings::Settings>();
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        ui::Services services = test_support::uiServices();
        services.settings = settings.get();
        services.shortcuts = shortcuts.get();
        window = std::make_unique<ui::main::MainWindow>(facades.get(), services);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));

        core::video::box::ICollection* const boxes = root->videoCore()->boxCollection();
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        // Layers already in the box are taken out: one of them could hide the ground whose grain
        // is measured or bring in a red of its own.
        for (auto const& layer : box->layers())
            box->removeLayer(layer);
        object =
            QSharedPointer<core::video::IObjectItem>(box->createObjectItem(core::video::IObjectItem::Type::Draw, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        core::facade::Objects& objects = facades->objects();
        // The id is looked up only after the append, as it is the box's last drawing that is asked
        // for; 0 would mean that there is none.
        id = objects.lastObject(box->id(), core::facade::SelectedKind::Drawing);
        ASSERT_GT(id, 0);
        // The same red that the test later searches the frames for.
        objects.setPaintColor(QColor(230, 30, 30));
        objects.setPaintWeight(10.f);
        ASSERT_TRUE(objects.editObject(id));
        ASSERT_TRUE(waitUntil([&] { return shownPanel() != nullptr; })) << "no drawing panel shows";
        // Takes the visible area with the most pixels: one of 640 x 360 (230400) wins over a
        // thumbnail of 160 x 90 (14400).
        for (auto* const candidate : window->windowWidget()->findChildren<ui::video::MouseArea*>())
            if (candidate->isVisible() && (!area || candidate->rect().width() * candidate->rect().height() >
                                                        area->rect().width() * area->rect().height()))
                area = candidate;
        ASSERT_NE(area, nullptr) << "no live preview";

        // The reader is given the node by name, so the node has to exist before the reader starts.
        ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
        reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/reader"));
        // Three frames show that the stream runs, not just that it connected.
        ASSERT_TRUE(waitUntil([&] { return reader->frames() > 2; }, 30000)) << reader->log();
    }

    static ui::tools::draw::DrawWidget* shownPanel()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const found = qobject_cast<ui::tools::draw::DrawWidget*>(widget))
                if (found->isVisible() && found->window()->isVisible())
                    return found;
        return nullptr;
    }

    // Cuts fractions down to whole pixels: on a preview of 640 x 360, (0.25, 0.5) is the point 160
    // right of and 180 below its top-left corner. Places should stay below 1, since 1 lands one
    // pixel past the edge.
    QPoint at(QPointF const& place) const
    {
        QRect const picture = area->rect();
        return area->mapToGlobal(picture.topLeft() +
                                 QPoint(int(place.x() * picture.width()), int(place.y() * picture.height())));
    }

    // The whole gesture is one xdotool command line whose points are worked out beforehand, so the
    // preview must not move or change size while it runs.
    bool drag(QPointF const& from, QPointF const& to)
    {
        QStringList arguments;
        QPoint const start = at(from);
        arguments << "mousemove" << QString::number(start.x()) << QString::number(start.y()) << "sleep"
                  << "0.1"
                  << "mousedown"
                  << "1";
        // Ten short moves give the tool a path to follow instead of one jump: from 0.2 to 0.8 each
        // covers 0.06 of the width. The last one lands exactly on the end point.
        for (int step = 1; step <= 10; ++step) {
            QPoint const point = at(from + (to - from) * (step / 10.0));
            arguments << "mousemove" << QString::number(point.x()) << QString::number(point.y()) << "sleep"
                      << "0.02";
        }
        arguments << "sleep"
                  << "0.1"
                  << "mouseup"
                  << "1";
        return test_support::runXdotoolRunningEvents(arguments);
    }

    // The panel has to be showing when this is called. A name that no child of it bears gives
    // false.
    bool clickButton(char const* name)
    {
        QWidget* const button = shownPanel()->findChild<QWidget*>(QString::fromLatin1(name));
        if (!button)
            return false;
        QPoint const point = button->mapToGlobal(QPoint(6, button->height() / 2));
        return test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    }

    // A frame the camera sent after what was done so far: the reader keeps two a second.
    QImage freshFrame()
    {
        // The count is taken at the call and three more frames are awaited, because the next one
        // may have been on its way before the gesture took effect. On a timeout the image is null,
        // in which boundsOf finds nothing.
        int const seen = reader->frames();
        if (!waitUntil([&] { return reader->frames() >= seen + 3; }, 20000))
            return QImage();
        return reader->latest().convertToFormat(QImage::Format_ARGB32);
    }

    // The box of the pixels near the colour, in parts of the frame; the camera's frames come as YUV.
    static QRectF boundsOf(QImage const& image, QColor const& colour, int tolerance = 45)
    {
        QRect found;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                // Each channel is compared by itself: for (230, 30, 30) and a tolerance of 45, red
                // may be 185 to 255 and green and blue 0 to 75.
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance) {
                    found |= QRect(x, y, 1, 1);
                    ++count;
                }
            }
        // Fewer than 20 matching pixels count as noise and give an empty box.
        if (count < 20)
            return QRectF();
        // QRect counts its last pixel in, so columns 256 to 1023 of 1280 are 768 wide and give
        // left 0.2, width 0.6 and right 0.8.
        return QRectF(double(found.left()) / image.width(), double(found.top()) / image.height(),
                      double(found.width()) / image.width(), double(found.height()) / image.height());
    }

    // The mean of the squares less the square of the mean: greys of 100 and 104 give 10408 - 10404
    // = 4, which is the least grain the test asks for.
    static double varianceOf(QImage const& image, QRectF const& part)
    {
        QRect const r(int(part.x() * image.width()), int(part.y() * image.height()), int(part.width() * image.width()),
                      int(part.height() * image.height()));
        double sum = 0, squares = 0;
        int n = 0;
        // The bounds are inclusive because QRect's bottom and right name the last row and column
        // inside it.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                double const grey = qGray(image.pixel(x, y));
                sum += grey;
                squares += grey * grey;
                ++n;
            }
        double const mean = sum / n;
        return squares / n - mean * mean;
    }

    // Settings and shortcuts are declared before the window, so that they outlive it in the
    // reverse order of destruction as well.
    std::unique_ptr<ui::settings::Settings> settings;
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
    std::unique_ptr<ui::main::MainWindow> window;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<core::video::IObjectItem> object;
    int id = 0;
    // Belongs to the window, being one of its children, and is not valid once the window is reset.
    ui::video::MouseArea* area = nullptr;
    std::unique_ptr<CameraReader> reader;
};

TEST_F(DrawCamera, APenStrokeAndABlurAreaShowInTheCamerasFrames)
{
    showWindowWithDrawing();
    if (HasFatalFailure())
        return;
    QImage const before = freshFrame();
    ASSERT_EQ(before.size(), QSize(1280, 720));
    // With no such red in the scene beforehand, red found later comes from the stroke.
    ASSERT_TRUE(boundsOf(before, QColor(230, 30, 30)).isEmpty());

    ASSERT_TRUE(drag({0.2, 0.7}, {0.8, 0.7}));
    QImage const drawn = freshFrame();
    test_support::keepPicture(drawn, QStringLiteral("camera_draw_pen"));
    QRectF const stroke = boundsOf(drawn, QColor(230, 30, 30));
    ASSERT_FALSE(stroke.isEmpty()) << "no stroke in the camera's frame";
    EXPECT_NEAR(stroke.left(), 0.2, 0.05);
    EXPECT_NEAR(stroke.right(), 0.8, 0.05);
    EXPECT_NEAR(stroke.center().y(), 0.7, 0.05);

    // Lies inside the blur drag of 0.3 to 0.6 by 0.15 to 0.45 with a margin of 0.05 on each side,
    // so the blur's edges do not count. The stroke at 0.7 is well below both, which is why it must
    // survive the blur.
    QRectF const part(0.35, 0.2, 0.2, 0.2);
    double const grain = varianceOf(drawn, part);
    // With hardly any variance to start from, noise alone would decide whether it was halved.
    ASSERT_GT(grain, 4.0) << "the scene's ground has no grain to blur";
    ASSERT_TRUE(clickButton("drawBlur"));
    ASSERT_TRUE(drag({0.3, 0.15}, {0.6, 0.45}));
    QImage const blurred = freshFrame();
    test_support::keepPicture(blurred, QStringLiteral("camera_draw_blur"));
    EXPECT_LT(varianceOf(blurred, part), grain / 2) << "the area is not blurred";
    EXPECT_FALSE(boundsOf(blurred, QColor(230, 30, 30)).isEmpty()) << "the stroke stays";
}

} // namespace
