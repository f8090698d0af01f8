/*
 * Checks the two-step placing of a text: a first request that is not immediate yields nothing and
 * puts the manager in PlacingText, a click then gives the position, and the next request returns
 * the text there and restores Normal mode. Other tests end the wait by a reset, by another mode or
 * by destroying the box or the manager. The last pair runs in child processes sharing one data
 * folder, where the first saves a placed text and the second reads it back.
 */
#include "libcore/video/box/box.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/i_mouse.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QRectF>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::misc::CursorShape;
using core::video::IObjectItem;
using core::video::TextObjectItem;
using core::video::box::Box;
using core::video::mouse::Mode;
using core::video::mouse::MouseManager;

// A rect centred in the 0 to 1 range with this corner is 0.43 wide, 1 - 2 * 0.285, and 0.25 high,
// 1 - 2 * 0.375; another default text size needs another corner here.
QPointF const kCentredTopLeft(0.285, 0.375);
// Differs from the centred corner in both coordinates, so a text at the click cannot pass for a
// centred one.
QPointF const kClickPoint(0.3, 0.6);

// The text a request made, or null when it made none (or something else).
QSharedPointer<core::video::text::Text> requestText(Box& box, bool immediate)
{
    QSharedPointer<IObjectItem> const object(box.createObjectItem(IObjectItem::Type::Text, immediate));
    // The cast gives null both for no object and for an item of another type.
    auto const* const item = qobject_cast<TextObjectItem const*>(object.data());
    return item ? item->textInterface() : nullptr;
}

// A click on the preview as the user makes it: the pointer arrives, then presses and lets go at one point.
void clickOnPreview(MouseManager& manager, QPointF const& point)
{
    // Starts away from the click, so a position taken from this move instead of the press would
    // show up as (0.9, 0.1).
    manager.move(QPointF(0.9, 0.1), Qt::NoModifier);
    manager.pressLeftButton(point);
    manager.releaseLeftButton(point);
}

// Whether the box's dispatcher still shows the waiting handler's cursor once the pointer moves.
bool showsTextCursor(Box& box, QPointF const& point)
{
    box.mouseInterface()->move(point, Qt::NoModifier);
    return box.mouseInterface()->cursorShape() == CursorShape::IBeam;
}

// The second request places the text at the click, whichever value of immediate it carries, and ends the wait.
TEST(TextPlacement, ARequestWaitsAndTheNextOnePlacesTheTextAtTheClick)
{
    for (bool immediate : {false, true}) {
        TestCore core;
        MouseManager manager(&core);
        Box box(&core, false, false, nullptr, &manager);
        manager.setCurrentBox(&box);
        QSignalSpy modes(&manager, &MouseManager::mouseModeChanged);

        EXPECT_EQ(requestText(box, false), nullptr);
        EXPECT_EQ(manager.mouseMode(), Mode::PlacingText);
        EXPECT_EQ(modes.count(), 1);
        EXPECT_TRUE(showsTextCursor(box, QPointF(0.5, 0.5)));

        clickOnPreview(manager, kClickPoint);
        EXPECT_EQ(manager.mouseMode(), Mode::PlacingText) << "the click alone does not end the wait";

        auto const text = requestText(box, immediate);
        ASSERT_TRUE(text) << immediate;
        EXPECT_EQ(text->rect(), QRectF(kClickPoint, core::video::text::Text::rectSizeRelative));
        EXPECT_EQ(text->text(), QStringLiteral("Your text here"));
        EXPECT_EQ(manager.mouseMode(), Mode::Normal);
        // One signal for entering PlacingText and one for the return to Normal; the click added
        // none.
        EXPECT_EQ(modes.count(), 2);
        EXPECT_FALSE(showsTextCursor(box, QPointF(0.6, 0.6)));

        // The wait is over: the next immediate text is centred, the next other one waits again.
        auto const centred = requestText(box, true);
        ASSERT_TRUE(centred);
        EXPECT_EQ(centred->rect().topLeft(), kCentredTopLeft);
        EXPECT_EQ(requestText(box, false), nullptr);
        EXPECT_EQ(manager.mouseMode(), Mode::PlacingText);
    }
}

// Whatever ends the wait, the handler leaves the box's mouse and the next immediate text is centred again.
TEST(TextPlacement, AResetOrAnotherModeCancelsTheWaitingText)
{
    struct Case
    {
        char const* name;
        // Gets both objects because a reset goes through the box and a mode change through the
        // manager.
        std::function<void(Box&, MouseManager&)> cancel;
        Mode modeAfter;
    } const cases[] = {
        {"reset", [](Box& box, MouseManager&) { box.resetTextCreation(); }, Mode::Normal},
        {"normal mode", [](Box&, MouseManager& manager) { manager.setMouseMode(Mode::Normal); }, Mode::Normal},
        {"drawing mode", [](Box&, MouseManager& manager) { manager.setMouseMode(Mode::Drawing); }, Mode::Drawing},
        {"blur mode", [](Box&, MouseManager& manager) { manager.setMouseMode(Mode::EditingBlur); }, Mode::EditingBlur},
    };
    for (auto const& c : cases) {
        TestCore core;
        MouseManager manager(&core);
        Box box(&core, false, false, nullptr, &manager);
        manager.setCurrentBox(&box);
        ASSERT_EQ(requestText(box, false), nullptr);
        // Moves over the click point without pressing, so a position kept from the cancelled wait
        // would put the next text at (0.3, 0.6) instead of the centred corner.
        manager.move(kClickPoint, Qt::NoModifier);

        c.cancel(box, manager);
        EXPECT_EQ(manager.mouseMode(), c.modeAfter) << c.name;
        EXPECT_FALSE(showsTextCursor(box, QPointF(0.2, 0.2))) << c.name << ": the handler left the box's mouse";
        auto const text = requestText(box, true);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->rect().topLeft(), kCentredTopLeft) << c.name;
        EXPECT_EQ(manager.mouseMode(), c.modeAfter) << c.name << ": nothing waits, so the mode is left alone";
    }
}

TEST(TextPlacement, AResetWithNothingWaitingLeavesTheModeAlone)
{
    TestCore core;
    MouseManager manager(&core);
    Box box(&core, false, false, nullptr, &manager);
    manager.setMouseMode(Mode::Drawing);
    // Connected after the switch to Drawing, so that change is not counted and any signal would
    // come from the reset.
    QSignalSpy modes(&manager, &MouseManager::mouseModeChanged);
    box.resetTextCreation();
    EXPECT_EQ(manager.mouseMode(), Mode::Drawing);
    EXPECT_EQ(modes.count(), 0);
}

TEST(TextPlacement, ABoxThatGoesWhileWaitingGivesTheModeBack)
{
    TestCore core;
    MouseManager manager(&core);
    {
        Box box(&core, false, false, nullptr, &manager);
        manager.setCurrentBox(&box);
        ASSERT_EQ(requestText(box, false), nullptr);
        ASSERT_EQ(manager.mouseMode(), Mode::PlacingText);
        // Taken out of its role before the closing brace destroys it, while its text is still
        // waiting.
        manager.setCurrentBox(nullptr);
    }
    EXPECT_EQ(manager.mouseMode(), Mode::Normal);

    // The other way round: the manager goes first and the waiting box must not reach it.
    auto gone = std::make_unique<MouseManager>(&core);
    // Declared after the manager's owner, so it would normally be destroyed first; the explicit
    // reset below turns that order round.
    Box box(&core, false, false, nullptr, gone.get());
    ASSERT_EQ(requestText(box, false), nullptr);
    gone.reset();
    box.resetTextCreation();
    EXPECT_TRUE(requestText(box, true));
}

TEST(TextPlacementRestart, APlacedTextKeepsItsPositionInTheStore)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    // The order matters, since the second child reads what the first stored. The names are plain
    // strings and must follow any renaming of the tests; the DISABLED_ prefix keeps an ordinary
    // run from starting them on their own.
    test_support::runChild("TextPlacementChild.DISABLED_PlaceAndSave", dataHome);
    test_support::runChild("TextPlacementChild.DISABLED_Reopen", dataHome);
}

TEST(TextPlacementChild, DISABLED_PlaceAndSave)
{
    TestCore core;
    MouseManager manager(&core);
    Box box(&core, false, false, nullptr, &manager);
    box.initFromRoot("box");
    manager.setCurrentBox(&box);
    ASSERT_EQ(box.createObjectItem(IObjectItem::Type::Text, false), nullptr);
    clickOnPreview(manager, kClickPoint);
    QSharedPointer<IObjectItem> const object(box.createObjectItem(IObjectItem::Type::Text, false));
    ASSERT_TRUE(object);
    // The item is put in the list by hand before saving; the reopening child expects exactly this
    // one.
    box.objectList()->appendObject(object);
    ASSERT_TRUE(box.save(true));
}

TEST(TextPlacementChild, DISABLED_Reopen)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    // The same root name as in the saving child, so that both work on the same stored box.
    box.initFromRoot("box");
    auto const objects = box.objects();
    ASSERT_EQ(objects.size(), 1u);
    auto const* const item = qobject_cast<TextObjectItem const*>(objects[0].data());
    ASSERT_TRUE(item);
    QRectF const rect = item->textInterface()->rect();
    // Compared with a tolerance, so a tiny rounding on the way through the store does not fail the
    // test.
    EXPECT_NEAR(rect.x(), kClickPoint.x(), 1e-9);
    EXPECT_NEAR(rect.y(), kClickPoint.y(), 1e-9);
    EXPECT_NEAR(rect.width(), core::video::text::Text::rectSizeRelative.width(), 1e-9);
    EXPECT_NEAR(rect.height(), core::video::text::Text::rectSizeRelative.height(), 1e-9);
    EXPECT_EQ(item->textInterface()->text(), QStringLiteral("Your text here"));
}

} // namespace
