// The drawing panel as a user reaches it in the real main window: drags with the mouse on the live preview, through
// the X server, draw with the tool the panel picked, and the frames the engine composes show it: a pen stroke along
// its path that the eraser takes away, a fill, a rectangle, a stamp, the drawing moved, a drawing saved as a PNG and
// opened again, a blur area that evens out the scene's grain until it is hidden or cleared, and nothing drawn once
// the panel has gone or its drawing has left the scene.

#include "core/facade/objects.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/video/mouse_area.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// SetUp leaves a window with one drawing open for editing, the panel shown and the pen enabled,
// and each test goes on from there. A test picks a tool with clickButton, checks the choice in
// paintToolState, makes its gesture with drag or click, and then asks frame for a settled picture
// to search for the tool's colour or measure for grain. Waiting goes through eventually and frame,
// which call stepAt on each poll besides running events. Places are fractions of the picture both
// in the gestures and in what is expected of the frame.
VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

using core::video::IObjectItem;

QColor const red(255, 0, 0);

class DrawInWindow : public WindowTest
{
protected:
    // A fatal failure in here skips the test's body, but TearDown still runs and has to cope with
    // members that were never set.
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        build();
        showAndSettle();
        core::video::box::ICollection* const boxes = engine->video()->boxCollection();
        live = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(live, nullptr);
        object = QSharedPointer<IObjectItem>(live->createObjectItem(IObjectItem::Type::Draw, true));
        ASSERT_TRUE(object);
        live->objectList()->appendObject(object);
        id = objects().lastObject(live->id(), core::facade::SelectedKind::Drawing);
        ASSERT_GT(id, 0);
        // Colour, weight and shape are set outright, so that the pixels expected later do not hang
        // on defaults or on an earlier choice.
        objects().setPaintColor(red);
        objects().setPaintWeight(8.f);
        objects().setPaintShape(0);
        ASSERT_TRUE(objects().editObject(id));
        // The condition also stores what it finds, so panel is set as soon as the wait succeeds.
        ASSERT_TRUE(eventually([&] { return (panel = shownPanel()) != nullptr; })) << "no drawing panel shows";
        // The panel may be visible before the tool is enabled, and a drag made in between would
        // draw nothing.
        ASSERT_TRUE(eventually([&] { return objects().paintToolState().enabled; })) << "showing picks the pen";
        area = preview();
        ASSERT_NE(area, nullptr) << "no live preview";
    }

    // The drawing is deleted only while the facade still knows its id, since a test may have
    // removed it already. The fixture's own reference is dropped before the base class takes its
    // part down.
    void TearDown() override
    {
        if (live && object && objects().object(id))
            live->objectList()->deleteObject(object);
        object.reset();
        WindowTest::TearDown();
    }

    core::facade::Objects& objects() const { return engine->facades->objects(); }

    // The condition runs once per poll, after the step, so it has to bear being called many times
    // over.
    bool eventually(std::function<bool()> const& condition, int timeoutMs = 6000)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                stepAt(m_now + 50);
                return condition();
            },
            timeoutMs);
    }

    // Goes through the widgets of the whole application, so it does not matter which top-level
    // window holds the panel. Null means that none shows.
    static ui::tools::draw::DrawWidget* shownPanel()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const found = qobject_cast<ui::tools::draw::DrawWidget*>(widget))
                if (found->isVisible() && found->window()->isVisible())
                    return found;
        return nullptr;
    }

    // The largest picture on screen that takes the mouse: the live preview.
    ui::video::MouseArea* preview() const
    {
        ui::video::MouseArea* best = nullptr;
        // The comparison is strict, so of two areas of equal size the first one found stays.
        for (auto* const candidate : widget().findChildren<ui::video::MouseArea*>())
            if (candidate->isVisible() && (!best || candidate->rect().width() * candidate->rect().height() >
                                                        best->rect().width() * best->rect().height()))
                best = candidate;
        return best;
    }

    // The screen point of a place on the picture, (0, 0) top-left to (1, 1) bottom-right.
    QPoint at(QPointF const& place) const
    {
        // On a picture of 800 x 400, (0.5, 0.25) is 400 right of and 100 below the top-left
        // corner. The result is a screen point, which is what xdotool takes.
        QRect const picture = area->rect();
        return area->mapToGlobal(picture.topLeft() +
                                 QPoint(int(place.x() * picture.width()), int(place.y() * picture.height())));
    }

    // A press at the first place, moves through the others in small steps, a release at the last.
    bool drag(std::vector<QPointF> const& places)
    {
        // At least one place is needed, as the press goes to the first.
        QStringList arguments;
        QPoint const start = at(places.front());
        arguments << "mousemove" << QString::number(start.x()) << QString::number(start.y()) << "sleep"
                  << "0.1"
                  << "mousedown"
                  << "1";
        // Eight moves per segment: from 0.3 to 0.7 each covers 0.05 of the width. The eighth lands
        // on the place itself, where the next segment begins.
        for (std::size_t i = 1; i < places.size(); ++i)
            for (int step = 1; step <= 8; ++step) {
                QPointF const from = places[i - 1], to = places[i];
                QPoint const point = at(from + (to - from) * (step / 8.0));
                arguments << "mousemove" << QString::number(point.x()) << QString::number(point.y()) << "sleep"
                          << "0.02";
            }
        arguments << "sleep"
                  << "0.1"
                  << "mouseup"
                  << "1";
        // A click on the picture of a scene without layers also offers the sources to add: that menu is closed as
        // it comes, so that the drag does not wait on it.
        QTimer stray;
        stray.setInterval(50);
        QObject::connect(&stray, &QTimer::timeout, [] {
            if (QWidget* const popup = QApplication::activePopupWidget())
                popup->close();
        });
        // The timer is local and ends with the drag, so it never closes the menu that
        // pickOverlayEntry opens on purpose.
        stray.start();
        bool const done = test_support::runXdotoolRunningEvents(arguments);
        settleFrames();
        return done;
    }

    // With a single place the loop over the segments adds no moves, which leaves a press and a
    // release at the same point.
    bool click(QPointF const& place) { return drag({place}); }

    bool clickButton(char const* name)
    {
        auto* const button = panel->findChild<QWidget*>(QString::fromLatin1(name));
        if (!button)
            return false;
        // Two clicks on one button in quick succession, as when the blur is hidden and shown
        // again, could arrive as a double click. With an interval of 400 ms the wait is 450 ms.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QPoint const point = button->mapToGlobal(QPoint(6, button->height() / 2));
        bool const done = test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
        settleFrames();
        return done;
    }

    // Takes a fixed number of steps and checks nothing; frame is what waits for a result.
    void settleFrames()
    {
        for (int i = 0; i < 3; ++i)
            stepAt(m_now + 50);
    }

    // A frame composed after what was done so far: the next fresh ones until two in a row match.
    QImage frame()
    {
        settleFrames();
        // The frame already there may predate the gesture, so it serves only to tell when a new
        // one has come.
        auto last = engine->video()->currentLiveFrame();
        QImage previous;
        QImage taken;
        int fresh = 0;
        test_support::eventuallyRunningEvents(
            [&] {
                stepAt(m_now + 20);
                auto const current = engine->video()->currentLiveFrame();
                if (!current || current == last)
                    return false;
                last = current;
                QImage const image = current->image().convertToFormat(QImage::Format_ARGB32);
                // The first two new frames are dropped, as their composing may have begun too
                // early. The third is kept for comparison, so the fourth is the first that can be
                // returned.
                if (++fresh < 3)
                    return false;
                // Two equal frames in a row mean that the change has fully arrived. This needs a
                // scene that stands still: with a moving picture no two would match and the wait
                // would run out.
                if (!previous.isNull() && previous == image) {
                    taken = image;
                    return true;
                }
                previous = image;
                return false;
            },
            10000);
        // Null when no two frames matched within the ten seconds.
        return taken;
    }

    // For pure red and a tolerance of 50 this takes red from 205 up and green and blue up to 50.
    static bool near(QColor const& c, QColor const& colour, int tolerance = 50)
    {
        return std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
               std::abs(c.blue() - colour.blue()) <= tolerance;
    }

    // The box of the pixels near the colour, in parts of the frame; empty when fewer than `least` are.
    static QRectF boundsOf(QImage const& image, QColor const& colour, int least = 20)
    {
        // The null rectangle takes on the first matching pixel and grows from there to enclose the
        // others.
        QRect found;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), colour)) {
                    found |= QRect(x, y, 1, 1);
                    ++count;
                }
        if (count < least)
            return QRectF();
        // In a frame 1000 wide, columns 300 to 699 give left 0.3, width 0.4 and right 0.7, the
        // last column being counted in.
        return QRectF(double(found.left()) / image.width(), double(found.top()) / image.height(),
                      double(found.width()) / image.width(), double(found.height()) / image.height());
    }

    // Has no least number, unlike boundsOf, so it suits comparing amounts before and after a step.
    static int countOf(QImage const& image, QColor const& colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += near(image.pixelColor(x, y), colour) ? 1 : 0;
        return count;
    }

    // The variance of the grey levels in a part of the frame.
    static double varianceOf(QImage const& image, QRectF const& part)
    {
        QRect const r(int(part.x() * image.width()), int(part.y() * image.height()), int(part.width() * image.width()),
                      int(part.height() * image.height()));
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                double const grey = qGray(image.pixel(x, y));
                sum += grey;
                squares += grey * grey;
                ++n;
            }
        // Greys of 90, 100 and 110 have a mean of 100 and a variance of about 66.7. A null image
        // leaves n at 0 and the result NaN, for which both less-than and greater-than are false,
        // so the expectations fail.
        double const mean = sum / n;
        return squares / n - mean * mean;
    }

    // Opens the overlay menu and picks the entry of that text.
    bool pickOverlayEntry(QString const& text)
    {
        bool picked = false;
        // The watch is in place before the button is clicked, so that it meets the menu as it
        // opens.
        video_panel_fixture::MenuWatch const watch([&](QMenu* menu) {
            for (QAction* const action : menu->actions())
                if (action->text() == text) {
                    // The entry's rectangle is in the menu's own coordinates and has to be mapped
                    // to the screen for the click.
                    QPoint const point = menu->mapToGlobal(menu->actionGeometry(action).center());
                    picked = video_panel_fixture::clickAt(point);
                    break;
                }
            QTest::qWait(100);
            // A menu still open after the click, or one without the entry, is closed here so that
            // nothing goes on waiting for it.
            if (menu->isVisible())
                menu->close();
        });
        if (!clickButton("drawMore"))
            return false;
        // The callback sets picked, so it is read only after the wait. A text that no entry has
        // gives false even though the menu was seen and closed.
        return eventually([&] { return watch.seen() && QApplication::activePopupWidget() == nullptr; }) && picked;
    }

    QTemporaryDir files;
    core::video::box::IBox* live = nullptr;
    QSharedPointer<IObjectItem> object;
    int id = 0;
    // Turns null by itself when the panel is destroyed, which the tests that close the panel rely
    // on.
    QPointer<ui::tools::draw::DrawWidget> panel;
    ui::video::MouseArea* area = nullptr;
};

TEST_F(DrawInWindow, APenStrokeShowsAlongItsPathAndTheEraserTakesItAway)
{
    QImage const before = frame();
    ASSERT_FALSE(before.isNull()) << "the engine composes no frame";
    ASSERT_TRUE(boundsOf(before, red).isEmpty());
    ASSERT_TRUE(drag({{0.3, 0.5}, {0.7, 0.5}}));
    QImage const drawn = frame();
    QRectF const stroke = boundsOf(drawn, red);
    ASSERT_FALSE(stroke.isEmpty()) << "no red stroke in the frame";
    EXPECT_NEAR(stroke.left(), 0.3, 0.03);
    EXPECT_NEAR(stroke.right(), 0.7, 0.03);
    EXPECT_NEAR(stroke.center().y(), 0.5, 0.03);
    // The box takes in stray red pixels as well, so its small height also shows that there is no
    // red far from the path.
    EXPECT_LT(stroke.height(), 0.1) << "a thin line";

    ASSERT_TRUE(clickButton("drawEraser"));
    ASSERT_EQ(objects().paintToolState().tool, 3);
    // The eraser is wider than the pen's 8 and its path runs 0.05 past the stroke at both ends, so
    // the rounded or blended rim is covered too.
    objects().setPaintWeight(20.f);
    ASSERT_TRUE(drag({{0.25, 0.5}, {0.75, 0.5}}));
    QImage const erased = frame();
    // Less than a twentieth may remain: of 2000 red pixels, fewer than 100.
    EXPECT_LT(countOf(erased, red), countOf(drawn, red) / 20) << "the eraser left the stroke";
}

TEST_F(DrawInWindow, FillRectangleStampAndMoveOverlayAct)
{
    // The fill floods the empty drawing.
    objects().setPaintColor(QColor(0, 255, 0));
    ASSERT_TRUE(clickButton("drawFill"));
    ASSERT_TRUE(click({0.5, 0.5}));
    QImage const filled = frame();
    // Nine tenths of the frame: at 1280 x 720 more than 829440 of the 921600 pixels have to be
    // green.
    EXPECT_GT(countOf(filled, QColor(0, 255, 0)), filled.width() * filled.height() * 9 / 10) << "not flooded";
    // Cleared between the tools, so that the next bounds measure only the new shape.
    ASSERT_TRUE(objects().clearDrawing(id));

    // A rectangle dragged out from corner to corner.
    objects().setPaintColor(red);
    ASSERT_TRUE(clickButton("drawShape"));
    ASSERT_EQ(objects().paintToolState().tool, 4);
    ASSERT_TRUE(drag({{0.2, 0.2}, {0.4, 0.45}}));
    QImage const outlined = frame();
    QRectF const rectangle = boundsOf(outlined, red);
    ASSERT_FALSE(rectangle.isEmpty()) << "no rectangle";
    // Within the outline's width of the corners.
    EXPECT_NEAR(rectangle.left(), 0.2, 0.05);
    EXPECT_NEAR(rectangle.top(), 0.2, 0.05);
    EXPECT_NEAR(rectangle.right(), 0.4, 0.05);
    EXPECT_NEAR(rectangle.bottom(), 0.45, 0.05);
    // This point is about the middle of the rectangle, whose height runs from 0.2 to 0.45.
    EXPECT_FALSE(near(outlined.pixelColor(int(0.3 * outlined.width()), int(0.33 * outlined.height())), red))
        << "an outline, not filled";

    // Moving the drawing takes the rectangle along.
    ASSERT_TRUE(clickButton("drawMoveOverlay"));
    ASSERT_EQ(objects().paintToolState().tool, 5);
    // The drag of 0.3 both ways takes the rectangle from 0.2-0.4 by 0.2-0.45 to 0.5-0.7 by
    // 0.5-0.75. That is still wholly inside the frame, so no edge is cut off and the bounds shift
    // by the same 0.3.
    ASSERT_TRUE(drag({{0.3, 0.3}, {0.6, 0.6}}));
    QRectF const moved = boundsOf(frame(), red);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_NEAR(moved.left() - rectangle.left(), 0.3, 0.04);
    EXPECT_NEAR(moved.top() - rectangle.top(), 0.3, 0.04);
    ASSERT_TRUE(objects().clearDrawing(id));

    // A stamp of the user's where the picture is clicked.
    QString const stamp = files.filePath(QStringLiteral("dot.svg"));
    QFile file(stamp);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
               "<rect width='40' height='40' fill='#0000ff'/></svg>");
    // Closed before it is added, so that the whole text has reached the disk when the stamp is
    // read.
    file.close();
    ASSERT_TRUE(objects().addStampFile(stamp));
    // The new stamp is expected at the end of the list: with three previews its index is 2.
    ASSERT_TRUE(objects().setCurrentStamp(objects().stampPreviews().size() - 1));
    ASSERT_TRUE(clickButton("drawStamp"));
    ASSERT_EQ(objects().paintToolState().tool, 6);
    ASSERT_TRUE(click({0.7, 0.3}));
    QRectF const stamped = boundsOf(frame(), QColor(0, 0, 255));
    ASSERT_FALSE(stamped.isEmpty()) << "no stamp";
    EXPECT_NEAR(stamped.center().x(), 0.7, 0.05);
    EXPECT_NEAR(stamped.center().y(), 0.3, 0.05);
}

TEST_F(DrawInWindow, ASavedDrawingIsAPngThatLoadsBack)
{
    ASSERT_TRUE(drag({{0.3, 0.5}, {0.7, 0.5}}));
    int const drawn = countOf(frame(), red);
    ASSERT_GT(drawn, 50);
    // With the list empty beforehand, the first entry found later can only be the drawing saved
    // here.
    ASSERT_TRUE(objects().recentDrawings().isEmpty());
    ASSERT_TRUE(pickOverlayEntry(QStringLiteral("Save overlay")));
    ASSERT_TRUE(eventually([&] { return !objects().recentDrawings().isEmpty(); })) << "nothing saved";
    QString const saved = objects().recentDrawings().first();
    QProcess kind;
    // The file's content is judged, not its extension; -b leaves the path out of the answer, so
    // the text starts with the kind. The file program has to be installed.
    kind.start(QStringLiteral("file"), {QStringLiteral("-b"), saved});
    ASSERT_TRUE(kind.waitForFinished(10000));
    EXPECT_TRUE(kind.readAllStandardOutput().startsWith("PNG image data")) << saved.toStdString();

    // The drawing is emptied, so that red seen at the end must have come from the loaded file.
    ASSERT_TRUE(objects().clearDrawing(id));
    ASSERT_LT(countOf(frame(), red), 10);
    // "Load overlay" opens the file dialog once the menu has closed.
    bool answered = false;
    QTimer poll;
    poll.setInterval(50);
    // Polled from a timer because a modal dialog runs an event loop of its own, in which timers
    // still fire. The flag answered makes sure that the dialog is accepted once only.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered || !dialog->isVisible())
            return;
        answered = true;
        // fileNameEdit is the name of the input line in Qt's own file dialog; a native dialog
        // would have no such child.
        if (auto* const name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(saved);
        // accept is protected in QFileDialog but public in QDialog. Being virtual, the call still
        // runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll.start();
    ASSERT_TRUE(pickOverlayEntry(QStringLiteral("Load overlay")));
    ASSERT_TRUE(eventually([&] { return answered && QApplication::activeModalWidget() == nullptr; }))
        << "no file dialog";
    poll.stop();
    EXPECT_GT(countOf(frame(), red), drawn / 2) << "the drawing did not come back";
}

TEST_F(DrawInWindow, ABlurAreaEvensOutTheGrainUntilHiddenOrCleared)
{
    // The part measured lies 0.05 inside the area dragged out below, so the blur's edges do not
    // count.
    QRectF const part(0.35, 0.35, 0.2, 0.2);
    double const grain = varianceOf(frame(), part);
    ASSERT_GT(grain, 4.0) << "the scene's ground has no grain to blur";
    ASSERT_TRUE(clickButton("drawBlur"));
    ASSERT_FALSE(objects().paintToolState().enabled) << "the blur tool draws nothing";
    ASSERT_TRUE(drag({{0.3, 0.3}, {0.6, 0.6}}));
    double const blurred = varianceOf(frame(), part);
    EXPECT_LT(blurred, grain / 2) << "the area is not blurred";

    auto* const shown = panel->findChild<ui::controls::CheckBox*>(QStringLiteral("drawBlurVisible"));
    ASSERT_NE(shown, nullptr);
    // The box appears with the first area and starts out checked, so the next click on it hides
    // the blur.
    ASSERT_TRUE(eventually([&] { return shown->isVisible() && shown->isChecked(); }));
    ASSERT_TRUE(clickButton("drawBlurVisible"));
    ASSERT_TRUE(eventually([&] { return !shown->isChecked(); }));
    // Half the first grain is the line between the two states: with a grain of 12, blurred means
    // below 6 and hidden or cleared means above 6.
    EXPECT_GT(varianceOf(frame(), part), grain / 2) << "hidden, the grain is back";
    ASSERT_TRUE(clickButton("drawBlurVisible"));
    EXPECT_LT(varianceOf(frame(), part), grain / 2) << "shown again";

    ASSERT_TRUE(clickButton("drawClearBlur"));
    EXPECT_GT(varianceOf(frame(), part), grain / 2) << "cleared, the grain is back";
    EXPECT_FALSE(shown->isVisible()) << "no blur controls without an area";
}

TEST_F(DrawInWindow, OnceThePanelHasGoneADragDrawsNothing)
{
    ASSERT_TRUE(clickButton("drawBack"));
    // Leaving may destroy the panel or just hide it, and either will do.
    ASSERT_TRUE(eventually([&] { return !panel || !panel->isVisible(); })) << "the panel stays";
    EXPECT_FALSE(objects().paintToolState().enabled);
    ASSERT_TRUE(drag({{0.3, 0.5}, {0.7, 0.5}}));
    QImage const after = frame();
    // Needed before the next check, since a null image has no red either and would pass for an
    // empty drawing.
    ASSERT_FALSE(after.isNull()) << "the engine composes no frame";
    EXPECT_TRUE(boundsOf(after, red).isEmpty()) << "a stroke was drawn";
}

TEST_F(DrawInWindow, TheDrawingRemovedWhileThePanelIsOpenLeavesNoPanelThatDraws)
{
    // Removed through the facade while the panel still edits it; TearDown then finds the id gone
    // and deletes nothing.
    ASSERT_TRUE(objects().removeObject(id));
    // The panel goes with the selection, or stays disabled; either way nothing of it draws any more.
    ASSERT_TRUE(eventually([&] { return !panel || !panel->isVisible() || !panel->isEnabled(); }));
    EXPECT_FALSE(objects().paintToolState().enabled);
    ASSERT_TRUE(drag({{0.3, 0.5}, {0.7, 0.5}}));
    // Checked again after the drag, as a press on the preview must not enable the tool anew.
    EXPECT_FALSE(objects().paintToolState().enabled);
    EXPECT_EQ(objects().lastObject(live->id(), core::facade::SelectedKind::Drawing), 0) << "a drawing came back";
}

} // namespace window_test
