/*
 * Checks which scene the edit renderer shows, where it paints and lays its child widgets, what the
 * menu on empty space offers, what the card's two buttons do and where the backdrop puts its card.
 * Each test but the backdrop's opens a scene through editedSceneWithQuarterLayer, acts on
 * collection() or on the widgets, and lets events run with settle or a poll before reading most
 * results. The context menu tests go through requestMenu, which asks for a menu and answers it
 * from a timer.
 */
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pip/type.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/edit/edit_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/video/drop_area.h"
#include "ui/video/edit_box.h"
#include "ui/video/edit_box_controls.h"
#include "ui/video/edit_box_p.h"
#include "ui/video/edit_box_renderer.h"
#include "ui/video/mouse_area.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::video::EditBox;
using ui::video::EditBoxControls;
using ui::video::EditBoxRenderer;

class EditViewRenderer : public edit_fixture::EditViewTest
{
};

// One renderer lives through the whole sequence, so each step checks how an existing view reacts:
// nothing edited, a scene edited, editing ended, a cut to another scene, and the shown scene
// removed.
TEST_F(EditViewRenderer, ShowsTheEditedSceneKeepsItWhenEditingEndsAndFollowsTheNextLiveScene)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    EditBoxRenderer renderer(core(), -1, test_support::uiServices());
    EXPECT_EQ(renderer.scene(), live->id()) << "nothing edited: the live scene";

    core::video::box::IBox* const edited = editedSceneWithQuarterLayer();
    EXPECT_EQ(renderer.scene(), edited->id());

    // Ending the editing makes the preview the live scene again; the view keeps what it shows.
    collection()->editBoxWithID(collection()->liveBoxID());
    settle();
    EXPECT_EQ(renderer.scene(), edited->id());

    core::video::box::IBox* const third = sceneAt(2);
    collection()->cutTo(third->id());
    // The cut is awaited by polling the live id, so the test does not depend on how many turns of
    // the event loop it takes.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == third->id(); }));
    EXPECT_EQ(renderer.scene(), third->id());

    // An edited scene that goes away while shown reads as none; painting and resizing then do nothing.
    core::video::box::IBox* const fourth = sceneAt(3);
    collection()->editBoxWithID(fourth->id());
    settle();
    ASSERT_EQ(renderer.scene(), fourth->id());
    // The id is copied before the removal, because the pointer must not be used once the box is
    // gone.
    int const fourthId = fourth->id();
    collection()->removeBoxByID(fourthId);
    settle();
    ASSERT_EQ(collection()->boxByID(fourthId), nullptr);
    EXPECT_EQ(renderer.scene(), -1);
    renderer.resize(300, 200);
    // Grabbing renders the widget at once, so painting without a scene is exercised though this
    // renderer is never shown.
    renderer.grab();
}

TEST_F(EditViewRenderer, PaintsTheSceneFittedInTheMarginWithTheMarkOnItsEmptyLayerAndTheLayersOverThePicture)
{
    editedSceneWithQuarterLayer();
    QColor const bars(Qt::magenta);
    // A square view: the 16:9 picture is letterboxed inside the framed area, so the mark's place depends on the
    // fitted rectangle, not on the framed one.
    EditBoxRenderer renderer(core(), -1, test_support::uiServices());
    renderer.setBackgroundColor(bars);
    renderer.resize(480, 480);
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));

    // The expected rectangle is worked out by hand: a margin of 16 on each side of the 480 view
    // leaves a framed square of 448.
    QRect const picture = renderer.pictureRect();
    QSize const frame = collection()->boxByID(renderer.scene())->previewSize();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(picture.width(), 448);
    // For a 1280 by 720 frame this gives 448 * 720 / 1280 = 252, which centred in the square
    // covers rows 114 to 365. Comparing centres rather than tops leaves the rounding to center():
    // (16 + 463) / 2 and (114 + 365) / 2 both give 239.
    EXPECT_EQ(picture.height(), 448 * frame.height() / frame.width());
    EXPECT_EQ(picture.center(), QRect(16, 16, 448, 448).center());

    QImage shot;
    // A quarter of the way in lies outside the small layer, which starts at half of each side, so
    // a change of colour here comes from the scene's picture and not from the mark. With the 252
    // high picture the point is (128, 177).
    QPoint const quarter(picture.left() + picture.width() / 4, picture.top() + picture.height() / 4);
    // The view is grabbed again until a frame has arrived. The last grab stays in shot, so the
    // pixel checks below all read one and the same image.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        shot = renderer.grab().toImage();
        return shot.pixelColor(quarter) != bars;
    })) << "the scene's picture does not show";

    EXPECT_EQ(shot.pixelColor(4, 4), bars);
    // This sample lies inside the framed square but outside the fitted picture, at row 112 when
    // the picture starts at 114. It would miss the ground colour if the picture were stretched to
    // the square.
    EXPECT_EQ(shot.pixelColor(quarter.x(), picture.top() - 2), bars) << "the bar above the letterboxed picture";
    EXPECT_EQ(shot.pixelColor(quarter.x(), picture.bottom() + 2), bars) << "the bar below it";
    // The mark is a light disc centred on the empty quarter layer; the scene's picture round it is dark.
    QPoint const markCentre(picture.left() + int(0.75 * picture.width()), picture.top() + int(0.75 * picture.height()));
    // The layer runs from 0.5 to 1 on both axes, so its centre is at 0.75, here (352, 303). Light
    // at 12 pixels and dark at 30 bounds the size of the disc from both sides.
    EXPECT_GT(shot.pixelColor(markCentre + QPoint(0, 12)).lightness(), 150) << "no mark on the layer's centre";
    EXPECT_GT(shot.pixelColor(markCentre + QPoint(-12, 0)).lightness(), 150);
    EXPECT_LT(shot.pixelColor(markCentre + QPoint(0, 30)).lightness(), 110) << "the mark is larger than it is";
    EXPECT_LT(shot.pixelColor(markCentre + QPoint(30, 0)).lightness(), 110);

    auto* const mouse = renderer.findChild<ui::video::MouseArea*>();
    auto* const drop = renderer.findChild<ui::video::DropArea*>();
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(drop, nullptr);
    // The mouse area reaches 16 pixels beyond the picture on every side, so it covers the margin
    // too. For the picture above it is 480 by 284, starting at (0, 98).
    EXPECT_EQ(mouse->geometry(), picture.adjusted(-16, -16, 16, 16));
    // The drop area's position is mapped to the renderer first, because geometry() would be
    // relative to its direct parent, which need not be the renderer.
    EXPECT_EQ(QRect(drop->mapTo(&renderer, QPoint(0, 0)), drop->size()), picture);

    // The new shape makes the height the limit: the framed area is 608 by 328, and a 16:9 picture
    // 608 wide would need 342. The overlay thus has to change its size as well as its place.
    renderer.resize(640, 360);
    settle(60);
    EXPECT_EQ(mouse->geometry(), renderer.pictureRect().adjusted(-16, -16, 16, 16)) << "moved with the picture";
}

class EditViewContextMenu : public edit_fixture::EditViewTest
{
protected:
    // Asks for the context menu as the mouse manager does, and reports the entries of whatever menu opened;
    // the entry named `choose` is taken, else the menu is closed.
    QStringList requestMenu(QString const& choose)
    {
        // The timer's handler captures these locals by reference. The timer is declared after the
        // list and so destroyed before it, which ends the connection while the list still exists.
        QStringList entries;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The handler runs from whichever event loop is active, so it finds the menu whether
            // the emit below blocks until the menu closes or returns at once.
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Polling stops before anything else, so the menu is handled once. The stopped timer
            // also tells the code after the emit that a menu was met.
            poll.stop();
            test_support::keepWidgetPicture(*menu, QStringLiteral("edit_empty_space_menu"));
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                entries << action->text();
                if (action->text() == choose)
                    chosen = action;
            }
            // Triggering an action from code does not close its menu, so close() below is needed
            // in either case, and it also ends a blocking menu loop.
            if (chosen)
                chosen->trigger();
            menu->close();
        });
        poll.start();
        // Polling ends after 1.5 seconds at the latest. With poll as the receiver, this call is
        // dropped if the method returns and destroys the timer earlier.
        QTimer::singleShot(1500, &poll, &QTimer::stop);
        emit collection()->mouseManager()->showContextMenu();
        // A timer still active means that no menu has been seen yet, so one that opens late gets
        // 300 ms more. After a handled menu no such wait is needed.
        settle(poll.isActive() ? 300 : 0);
        return entries;
    }
};

TEST_F(EditViewContextMenu, OnEmptySpaceOnlyTheFreeModeOffersANewLayer)
{
    core::video::box::IBox* const scene = editedSceneWithQuarterLayer();
    EditBoxRenderer renderer(core(), -1, test_support::uiServices());
    renderer.resize(480, 300);
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    // Nothing selected: the controller falls back to the live scene's active layer, so no box may have one.
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    // The loop is followed by clearing the active layer of both scenes and then the selection
    // itself, since any one of these left set could give the controller a layer and turn the
    // request into one for that layer.
    for (auto const& layer : live->layers())
        live->removeLayer(layer);
    live->setActiveLayer({});
    scene->setActiveLayer({});
    collection()->objectController()->selectLayer({});
    settle();
    ASSERT_FALSE(collection()->objectController()->selectedLayer())
        << live->layerCount() << " " << scene->layerCount() << " "
        << (collection()->objectController()->selectedBox() == scene) << " "
        << (collection()->objectController()->selectedBox() == live);

    struct Case
    {
        core::video::pip::Type mode;
        bool offered;
    };
    // The free mode comes last because its case adds a layer to the scene that all cases share.
    for (Case const c : {Case{core::video::pip::VerticallySplitted, false},
                         Case{core::video::pip::CrossSplitted, false}, Case{core::video::pip::FreePip, true}}) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(scene->setPipMode(c.mode));
        settle();
        // Counted after the mode has changed, so that only what the menu does can alter the
        // number.
        int const before = scene->layerCount();
        QStringList const entries = requestMenu(QStringLiteral("Add new layer"));
        if (c.offered) {
            EXPECT_EQ(entries, QStringList{QStringLiteral("Add new layer")});
            EXPECT_EQ(scene->layerCount(), before + 1);
        } else {
            EXPECT_TRUE(entries.isEmpty()) << entries.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(scene->layerCount(), before);
        }
    }

    // Hidden, the view offers nothing.
    renderer.hide();
    // Events run before the next request, so that the hiding has taken effect when the menu is
    // asked for.
    settle();
    EXPECT_TRUE(requestMenu(QString()).isEmpty());
}

class EditViewCard : public edit_fixture::EditViewTest
{
};

TEST_F(EditViewCard, CloseEndsTheEditingAndTransTakesTheEditedSceneLive)
{
    core::video::box::IBox* const edited = editedSceneWithQuarterLayer();
    int const wasLive = collection()->liveBoxID();
    // The scene must not be live already, or the final check on Trans would pass without the
    // button doing anything.
    ASSERT_NE(wasLive, edited->id());
    EditBoxControls card(core(), test_support::uiServices());
    card.resize(600, 400);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.renderer()->scene(), edited->id());

    auto* const close = card.findChild<ui::controls::IconedButton*>();
    auto* const trans = card.findChild<ui::controls::FlatButton*>();
    ASSERT_NE(close, nullptr);
    ASSERT_NE(trans, nullptr);
    // The caption confirms that the lookup by type found the intended button.
    EXPECT_EQ(trans->text(), QStringLiteral("Trans"));
    // The renderer fills the card less the 31-point header and 37-point footer and 3 points at each side.
    EXPECT_EQ(card.renderer()->geometry(), QRect(3, 31, 594, 332));
    // QRect::bottom() is the last row inside the rectangle, so a gap of 8 below the button in a
    // card 400 high gives 391.
    EXPECT_EQ(trans->geometry().bottom(), 400 - 8 - 1);
    // One pixel of tolerance covers the rounding of center(), which depends on whether the
    // button's width is odd or even.
    EXPECT_NEAR(trans->geometry().center().x(), 300, 1);

    test_support::pointerClick(close);
    settle();
    EXPECT_EQ(collection()->liveBoxID(), wasLive);
    // Ended editing may read as no preview at all, a negative id, or as a preview of the live
    // scene; both are accepted.
    EXPECT_TRUE(collection()->previewBoxID() < 0 || collection()->previewBoxID() == wasLive);

    // Close has ended the editing, so the scene is opened again to give Trans something to take
    // live.
    collection()->editBoxWithID(edited->id());
    settle();
    test_support::pointerClick(trans);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == edited->id(); }))
        << "the edited scene did not go live";
}

class EditViewBackdrop : public edit_fixture::EditViewTest
{
};

TEST_F(EditViewBackdrop, TheCardKeepsThePicturesAspectAndIsCentredWhicheverSideLimitsIt)
{
    // The expected rectangles below are computed for a 16:9 frame, so another frame size must stop
    // the test here.
    ASSERT_EQ(root->video()->frameSize(), QSize(1280, 720));
    EditBox backdrop(core(), test_support::uiServices());
    struct Case
    {
        QSize size;
        QRect card;
    };
    // Wide: the height limits, 370 high and (370 - 68) * 16 / 9 + 6 wide. Tall: the width limits, 370 wide and
    // 720 * 364 / 1280 + 68 high. Each centred by the integer halves.
    for (Case const c : {Case{QSize(1000, 400), QRect(229, 15, 542, 370)},
                         Case{QSize(400, 1000), QRect(15, 364, 370, 272)}, Case{QSize(30, 30), QRect()}}) {
        // For 1000 by 400 the picture is 302 high and 302 * 16 / 9 = 536 wide, so the card is 542
        // wide and starts at (1000 - 542) / 2 = 229. For 400 by 1000 the picture is 364 by 204, so
        // the card is 272 high and starts at (1000 - 272) / 2 = 364.
        SCOPED_TRACE(testing::PrintToString(c.size.width()) + "x" + testing::PrintToString(c.size.height()));
        backdrop.resize(c.size);
        backdrop.show();
        settle();
        // A default QRect marks the case without room: margins of 15 on both sides use up all 30
        // pixels.
        if (c.card.isNull()) {
            // No room at all: the card gets no area, and nothing breaks.
            EXPECT_LE(backdrop.controls()->width() * backdrop.controls()->height(), 0);
            continue;
        }
        EXPECT_EQ(backdrop.controls()->geometry(), c.card);
    }
}

} // namespace
