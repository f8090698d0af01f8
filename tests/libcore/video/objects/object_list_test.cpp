/*
 * Checks ObjectList and the adapters that wrap texts, clocks, effects, drawings and titles as list
 * items. The list part covers moving and deleting with their change signals, the rule for passing
 * a frame through, and painting in list order, judged by single pixels. The adapter part covers
 * names, visibility and the signals for both. Persistence runs in two child processes that share a
 * folder: one saves an item of every kind and stores the IDs, the other loads them by position, so
 * both must keep the same order.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/lower_third_model.h"
#include "tests/libcore/video/objects/objects_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using core::video::DrawObjectItem;
using core::video::EffectsObjectItem;
using core::video::IObjectItem;
using core::video::LowerThirdObjectItem;
using core::video::ObjectList;
using core::video::TextObjectItem;
using core::video::TimeObjectItem;
using objects_test::blackFrame;
using objects_test::filledText;
using ObjectPtr = QSharedPointer<IObjectItem>;

// ---- The list's operations and its one signal per change --------------------------------------------------------

TEST(ObjectListOperations, MoveClampsAndSignalsOnlyRealChanges)
{
    struct Case
    {
        int from;
        int to;
        int landsAt;
        int emitted;
    };
    // With three objects the valid targets are 0 to 2: 100 lands at 2 and -5 at 0, with one signal
    // each. A move to the index the object already has emits nothing.
    Case const cases[] = {
        {0, 100, 2, 1}, {2, -5, 0, 1}, {1, 1, 1, 0}, {2, 2, 2, 0}, {0, 1, 1, 1},
    };
    for (Case const& c : cases) {
        // A fresh list per case, so one move does not shift the start of the next.
        ObjectList list;
        QList<ObjectPtr> objects;
        for (int i = 0; i < 3; ++i) {
            objects.append(QSharedPointer<TimeObjectItem>::create());
            list.appendObject(objects.last());
        }
        // Attached after the three appends, whose signals would otherwise be counted.
        QSignalSpy changed(&list, &ObjectList::changed);
        list.moveObject(objects[c.from], c.to);
        EXPECT_EQ(list.getIndex(objects[c.from]), c.landsAt) << c.from << " -> " << c.to;
        EXPECT_EQ(changed.count(), c.emitted) << c.from << " -> " << c.to;
        EXPECT_EQ(list.count(), 3);
    }
}

TEST(ObjectListOperations, AppendDeleteAndLookUp)
{
    ObjectList list;
    QSignalSpy changed(&list, &ObjectList::changed);
    ObjectPtr const first = QSharedPointer<TimeObjectItem>::create();
    ObjectPtr const second = QSharedPointer<EffectsObjectItem>::create();
    ObjectPtr const stranger = QSharedPointer<TimeObjectItem>::create();
    list.appendObject(first);
    list.appendObject(second);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list.getObject(1), second) << "appended at the end";
    // Index 2 is one past the end and -1 one before the start; both give a null pointer, so a
    // caller can test the result instead of the range.
    EXPECT_TRUE(list.getObject(2).isNull());
    EXPECT_TRUE(list.getObject(-1).isNull());
    EXPECT_EQ(list.getIndex(stranger), -1);

    // Unknown objects and indexes outside the list change nothing and say nothing.
    list.deleteObject(stranger);
    // deleteObject() takes an object or an index. Both forms ignore what the list does not hold,
    // so the count of signals stays at the two from appending.
    list.deleteObject(2);
    list.deleteObject(-1);
    list.moveObject(stranger, 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list.count(), 2);

    list.deleteObject(first);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.count(), 1);
    // The later object moved down from 1 to 0, so an index kept from before a deletion no longer
    // names the same object.
    EXPECT_EQ(list.getIndex(second), 0);
    list.deleteObject(0);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(list.count(), 0);
}

TEST(ObjectListOperations, HiddenObjectsDoNotCountAsPresent)
{
    ObjectList list;
    auto const stack = QSharedPointer<EffectsObjectItem>::create();
    stack->setVisible(false);
    list.appendObject(stack);
    EXPECT_FALSE(list.hasObjects(IObjectItem::Type::EffectStack));
    EXPECT_FALSE(list.hasVisibleObjects());
    // The list is not touched here, and its answers still change: it asks the objects at the time
    // of the query and keeps no note of their visibility.
    stack->setVisible(true);
    EXPECT_TRUE(list.hasObjects(IObjectItem::Type::EffectStack));
    EXPECT_FALSE(list.hasObjects(IObjectItem::Type::Text));
    EXPECT_TRUE(list.hasVisibleObjects());
}

TEST(ObjectListOperations, DeletingADrawingClearsItsBlurAndDrawing)
{
    core::video::paint::PaintToolSettings tools(nullptr);
    tools.setEnabled(true);
    tools.setWeight(20);
    auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
    paint->setVisible(true);
    // A level stroke from x 0.2 to 0.8 at half the height. On a buffer of 1280 by 720 that is x
    // 256 to 1024 at y 360, which covers the pixel (640, 360) looked at below.
    ASSERT_TRUE(paint->mouseLeftButtonPressEvent(QPointF(0.2, 0.5)));
    ASSERT_TRUE(paint->mouseMoveEvent(QPointF(0.8, 0.5), Qt::NoModifier));
    paint->mouseLeftButtonReleaseEvent(QPointF(0.8, 0.5));
    // Without this, the alpha of 0 after the deletion would prove nothing.
    ASSERT_NE(paint->copyBuffer().pixelColor(640, 360).alpha(), 0) << "the stroke was not drawn";

    auto const blur = QSharedPointer<objects_test::CountedBlur>::create();
    ObjectList list;
    auto const item = QSharedPointer<DrawObjectItem>::create(paint, blur);
    list.appendObject(item);
    // Deleting does more than drop the pointer: the blur is cleared once and the strokes are
    // wiped, even though this test still holds the item and the paint.
    list.deleteObject(item);
    EXPECT_EQ(blur->clears, 1);
    EXPECT_EQ(paint->copyBuffer().pixelColor(640, 360).alpha(), 0);

    // Out of the list, the drawing paints nothing any more.
    QImage frame = blackFrame();
    // The list brings a drawing to the frame's size when it draws; outside the list that has to be
    // done by hand before draw().
    item->setResolution(frame.size());
    item->draw(&frame);
    EXPECT_EQ(frame, blackFrame());
}

// ---- Pass-through -----------------------------------------------------------------------------------------------

TEST(ObjectListPassThrough, OnlyDisabledTextAndClockWithoutEffectsPass)
{
    struct Case
    {
        char const* what;
        bool withText;
        bool textEnabled;
        bool withClock;
        bool clockEnabled;
        bool passes;
    };
    // Text may be missing but must not be enabled; the time object must be there with its clock
    // off. So a stack with a disabled clock passes, while disabled text and a stack without any
    // clock do not.
    Case const cases[] = {
        {"disabled text, empty stack, disabled clock", true, false, true, false, true},
        {"enabled text", true, true, true, false, false},
        {"enabled clock", true, false, true, true, false},
        {"no clock", true, false, false, false, false},
        {"only a disabled clock and the stack", false, false, true, false, true},
    };
    for (Case const& c : cases) {
        ObjectList list;
        if (c.withText) {
            auto const text = QSharedPointer<TextObjectItem>::create();
            text->textInterface()->setEnabled(c.textEnabled);
            list.appendObject(text);
        }
        // Added in every case and left empty, so the text and the clock alone make the difference
        // between the rows.
        list.appendObject(QSharedPointer<EffectsObjectItem>::create());
        if (c.withClock) {
            auto const time = QSharedPointer<TimeObjectItem>::create();
            time->timeInterface()->clock()->setEnabled(c.clockEnabled);
            list.appendObject(time);
        }
        EXPECT_EQ(list.canPassObject(), c.passes) << c.what;
    }
    // This follows from the same rule as the row without a clock: with no time object there is
    // nothing that lets the frame pass.
    EXPECT_FALSE(ObjectList().canPassObject()) << "an empty list never passes";
}

TEST(ObjectListPassThrough, TheLastObjectOfAKindDecides)
{
    ObjectList list;
    auto const enabledClock = QSharedPointer<TimeObjectItem>::create();
    // The timer is used here instead of the clock: any enabled part of the time object is enough
    // to hold the frame back.
    enabledClock->timeInterface()->timer()->setEnabled(true);
    list.appendObject(enabledClock);
    list.appendObject(QSharedPointer<TimeObjectItem>::create());
    EXPECT_TRUE(list.canPassObject());
    // Both clocks stay as they are and only the order changes. At index 0 the enabled one was
    // overruled by the disabled one after it; now it is last and decides.
    list.moveObject(enabledClock, 1);
    EXPECT_FALSE(list.canPassObject());
}

// ---- Stacking order when drawn ----------------------------------------------------------------------------------

TEST(ObjectListDrawing, LaterObjectsArePaintedOver)
{
    ObjectList list;
    auto const red = filledText(QRectF(0.1, 0.1, 0.5, 0.5), QColor(255, 0, 0));
    auto const blue = filledText(QRectF(0.4, 0.4, 0.5, 0.5), QColor(0, 0, 255));
    list.appendObject(red);
    list.appendObject(blue);

    // On a frame of 160 by 90, red covers x 16 to 96 and y 9 to 54, blue x 64 to 144 and y 36 to
    // 81. They overlap from x 64 to 96 and y 36 to 54, which holds the pixel (80, 45).
    QImage frame = blackFrame();
    list.draw(&frame, nullptr, frame.size());
    EXPECT_EQ(frame.pixelColor(30, 20), QColor(255, 0, 0)) << "red alone";
    EXPECT_EQ(frame.pixelColor(130, 75), QColor(0, 0, 255)) << "blue alone";
    EXPECT_EQ(frame.pixelColor(80, 45), QColor(0, 0, 255)) << "the overlap shows the later one";
    EXPECT_EQ(frame.pixelColor(5, 85), QColor(0, 0, 0)) << "outside both";

    list.moveObject(blue, 0);
    // Drawing adds to what is already in the frame, so each check starts from a black one; old
    // colours would otherwise hide a missing object.
    frame = blackFrame();
    list.draw(&frame, nullptr, frame.size());
    EXPECT_EQ(frame.pixelColor(80, 45), QColor(255, 0, 0)) << "moved below, blue is covered";

    // Hidden objects are called too and paint nothing.
    red->setVisible(false);
    frame = blackFrame();
    list.draw(&frame, nullptr, frame.size());
    EXPECT_EQ(frame.pixelColor(80, 45), QColor(0, 0, 255));
    EXPECT_EQ(frame.pixelColor(30, 20), QColor(0, 0, 0));
}

TEST(ObjectListDrawing, TitlesAndDrawingsGetTheirDrawCallsInOrder)
{
    core::video::paint::PaintToolSettings tools(nullptr);
    tools.setEnabled(true);
    tools.setColor(QColor(0, 255, 0));
    tools.setWeight(40);
    auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
    paint->setVisible(true);
    // Press and release at the same point leave a dot of the tool's weight in the middle of the
    // drawing.
    paint->mouseLeftButtonPressEvent(QPointF(0.5, 0.5));
    paint->mouseLeftButtonReleaseEvent(QPointF(0.5, 0.5));
    auto const titles = std::make_shared<objects_test::ListedTitles>(std::list<core::video::lower_third::MetaInfo>{});

    ObjectList list;
    list.appendObject(filledText(QRectF(0, 0, 1, 1), QColor(255, 0, 0)));
    // A drawing without a blur is allowed, so the second argument may be null.
    list.appendObject(QSharedPointer<DrawObjectItem>::create(paint, nullptr));
    list.appendObject(QSharedPointer<LowerThirdObjectItem>::create(titles));

    // The drawing is brought to the resolution the list is given, then painted over the text.
    QImage frame = blackFrame(320, 180);
    list.draw(&frame, nullptr, frame.size());
    EXPECT_EQ(frame.pixelColor(160, 90), QColor(0, 255, 0));
    // (5, 5) is far from the dot in the middle, so the text below shows through there: the drawing
    // covers just what was painted.
    EXPECT_EQ(frame.pixelColor(5, 5), QColor(255, 0, 0));
    // Drawing the list changed the paint object itself: its buffer now has the size handed to
    // draw().
    EXPECT_EQ(paint->copyBuffer().size(), QSize(320, 180));
    // The model is asked to draw once per pass, even though its list of titles is empty.
    EXPECT_EQ(titles->draws, 1);
}

// ---- The adapters -----------------------------------------------------------------------------------------------

TEST(ObjectItems, TypesAndNames)
{
    core::video::paint::PaintToolSettings tools(nullptr);
    auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
    struct Case
    {
        ObjectPtr item;
        IObjectItem::Type type;
        char const* typeName;
        char const* name;
    };
    // Type names are also what the items store as their type, as the loading test further down
    // checks, so a changed name would no longer match saved data. The display names are fixed,
    // except that a text takes its name from its content.
    Case const cases[] = {
        {QSharedPointer<TextObjectItem>::create(), IObjectItem::Type::Text, "text", "<Empty>"},
        {QSharedPointer<TimeObjectItem>::create(), IObjectItem::Type::Time, "time", "Time"},
        {QSharedPointer<EffectsObjectItem>::create(), IObjectItem::Type::EffectStack, "effectStack", "Effects"},
        {QSharedPointer<DrawObjectItem>::create(paint, nullptr), IObjectItem::Type::Draw, "draw", "Draw"},
        {QSharedPointer<LowerThirdObjectItem>::create(
             std::make_shared<core::video::lower_third::LowerThirdModel>(nullptr)),
         IObjectItem::Type::Title, "title", "Titles"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.item->type(), c.type) << c.typeName;
        EXPECT_EQ(core::video::objectTypeName(c.type), QString(c.typeName));
        EXPECT_EQ(c.item->name(), QString(c.name));
    }
    // Values that match no kind, here 99 and 0, fall back to "text" rather than to an empty name.
    EXPECT_EQ(core::video::objectTypeName(static_cast<IObjectItem::Type>(99)), QStringLiteral("text"));
    EXPECT_EQ(core::video::objectTypeName(static_cast<IObjectItem::Type>(0)), QStringLiteral("text"));
}

TEST(ObjectItems, TextNameFoldsWhiteSpaceAndSignalsOnlyRealChanges)
{
    TextObjectItem item;
    QSignalSpy named(&item, &IObjectItem::nameChanged);
    struct Case
    {
        char const* text;
        char const* name;
        // Counted over the whole table, because one item runs through the rows; their order
        // therefore matters.
        int signalsSoFar;
    };
    // Runs of spaces, tabs and line breaks become one space, and both ends are trimmed. Row two
    // changes the text but not the name, so the count stays at 1; a blank text and an empty one
    // both read "<Empty>", so row four stays at 2.
    Case const cases[] = {
        {"  Good \t\n  morning   all \r\n", "Good morning all", 1},
        {"Good  morning all", "Good morning all", 1},
        {"   \n\t ", "<Empty>", 2},
        {"", "<Empty>", 2},
        {"x", "x", 3},
    };
    for (Case const& c : cases) {
        item.textInterface()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(item.name(), QString(c.name)) << c.text;
        EXPECT_EQ(named.count(), c.signalsSoFar) << c.text;
    }
}

TEST(ObjectItems, NewTextIsCentred)
{
    TextObjectItem item;
    // Centred means half of what the size leaves free: (1 - 0.43) / 2 = 0.285 across and (1 -
    // 0.25) / 2 = 0.375 down.
    QRectF const rect = item.textInterface()->rect();
    EXPECT_DOUBLE_EQ(rect.x(), 0.285);
    EXPECT_DOUBLE_EQ(rect.y(), 0.375);
    EXPECT_DOUBLE_EQ(rect.width(), 0.43);
    EXPECT_DOUBLE_EQ(rect.height(), 0.25);
}

// Whoever follows an item (the presets' row of the box's objects) hears of every visibility change it makes, and
// only of real ones: setting the visibility it already has says nothing.
TEST(ObjectItems, EveryKindAnnouncesItsOwnVisibilityChanges)
{
    core::video::paint::PaintToolSettings tools(nullptr);
    struct Case
    {
        char const* kind;
        ObjectPtr item;
    };
    Case const cases[] = {
        {"time", QSharedPointer<TimeObjectItem>::create()},
        {"effects", QSharedPointer<EffectsObjectItem>::create()},
        {"text", QSharedPointer<TextObjectItem>::create()},
        {"draw",
         QSharedPointer<DrawObjectItem>::create(QSharedPointer<core::video::paint::Paint>::create(&tools), nullptr)},
    };
    for (Case const& c : cases) {
        QSignalSpy visible(c.item.data(), &IObjectItem::visibleChanged);
        // Read from the item instead of assumed, so the steps hold for kinds that start visible
        // and for kinds that start hidden.
        bool const initially = c.item->isVisible();
        c.item->setVisible(!initially);
        EXPECT_EQ(c.item->isVisible(), !initially) << c.kind;
        EXPECT_EQ(visible.count(), 1) << c.kind;
        // Repeats the value set just before, so the count has to stay at 1; the change back then
        // brings it to 2.
        c.item->setVisible(!initially);
        EXPECT_EQ(visible.count(), 1) << c.kind << ": the same visibility again";
        c.item->setVisible(initially);
        EXPECT_EQ(visible.count(), 2) << c.kind;
    }
}

TEST(ObjectItems, TitlesVisibilityOnlyWithExactlyOneTitle)
{
    // Builds the model's list from pairs of ID and visibility; the other fields of a title keep
    // their defaults.
    auto const titlesOf = [](std::initializer_list<std::pair<int, bool>> titles) {
        std::list<core::video::lower_third::MetaInfo> list;
        for (auto const& [id, visible] : titles) {
            list.emplace_back();
            list.back().id = id;
            list.back().visible = visible;
        }
        return list;
    };
    auto const two = std::make_shared<objects_test::ListedTitles>(titlesOf({{4, false}, {5, false}}));
    LowerThirdObjectItem twoTitles(two);
    EXPECT_FALSE(twoTitles.canChangeVisibility());
    // With two titles it would be open which one is meant, so the call is ignored and nothing is
    // activated.
    twoTitles.setVisible(true);
    EXPECT_TRUE(two->activated.isEmpty());

    auto const hidden = std::make_shared<objects_test::ListedTitles>(titlesOf({{4, false}}));
    LowerThirdObjectItem oneHidden(hidden);
    EXPECT_TRUE(oneHidden.canChangeVisibility());
    oneHidden.setVisible(false);
    EXPECT_TRUE(hidden->activated.isEmpty());
    EXPECT_EQ(hidden->deactivations, 0) << "already hidden";
    // Showing the item means activating its one title, by the ID from the model's list (4), not by
    // its index (0).
    oneHidden.setVisible(true);
    EXPECT_EQ(hidden->activated, QVector<int>{4});

    auto const shown = std::make_shared<objects_test::ListedTitles>(titlesOf({{9, true}}));
    LowerThirdObjectItem oneShown(shown);
    oneShown.setVisible(false);
    EXPECT_EQ(shown->deactivations, 1);

    QSignalSpy visible(&oneShown, &IObjectItem::visibleChanged);
    // The model reports a change that was not made through the item. The item passes it on as its
    // own signal, so a listener needs to follow the item alone.
    emit shown->userLowerThirdsVisibleChanged();
    EXPECT_EQ(visible.count(), 1);
    // Without a frame the call stops at the item, and the model's draw count stays at 0.
    oneShown.draw(nullptr);
    EXPECT_EQ(shown->draws, 0);
}

// ---- Persistence as child objects, across a new start ------------------------------------------------------------

TEST(ObjectPersistence, AdaptersComeBackAfterANewStart)
{
    // Two processes, so that nothing in memory can carry over: what the second one finds must have
    // come through the folder. The saving child has to run first, and the folder must last until
    // both are done.
    test_support::TempFolder home;
    test_support::runChild("ObjectsChild.DISABLED_SaveObjects", QString::fromStdString(home.str()));
    test_support::runChild("ObjectsChild.DISABLED_LoadObjects", QString::fromStdString(home.str()));
}

// Both children open the stored values under this name, which is how the second finds the IDs the
// first one wrote.
QString const boxNode = QStringLiteral("objects_test_box");

// The DISABLED_ prefix makes GoogleTest skip this in an ordinary run; the parent test starts it by
// name in a child process.
TEST(ObjectsChild, DISABLED_SaveObjects)
{
    test_support::StoredValues box(boxNode);

    TextObjectItem text;
    text.textInterface()->setText(QStringLiteral("  Hello \n world "));
    text.textInterface()->setRect(QRectF(0.1, 0.2, 0.3, 0.4));
    text.textInterface()->setTextColor(QColor(1, 2, 3));

    TimeObjectItem time;
    time.timeInterface()->clock()->setEnabled(true);
    // The stopwatch is moved but not enabled, so its place has to be saved even for a part that is
    // switched off.
    time.timeInterface()->stopwatch()->setRect(QRectF(0.5, 0.5, 0.2, 0.1));

    EffectsObjectItem effects;
    effects.setVisible(false);

    core::video::paint::PaintToolSettings tools(nullptr);
    tools.setEnabled(true);
    tools.setColor(QColor(0, 0, 255));
    tools.setWeight(30);
    auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
    paint->setVisible(true);
    paint->mouseLeftButtonPressEvent(QPointF(0.5, 0.5));
    paint->mouseLeftButtonReleaseEvent(QPointF(0.5, 0.5));
    DrawObjectItem draw(paint, nullptr);

    LowerThirdObjectItem titles(std::make_shared<core::video::lower_third::LowerThirdModel>(nullptr));

    QVector<int> ids;
    // This order is the contract with the loading test, which takes ids[0] as the text, ids[1] as
    // the time and so on. An ID is read after save(), and a failed save ends the test before a
    // partial list is stored.
    for (IObjectItem* item : QList<IObjectItem*>{&text, &time, &effects, &draw, &titles}) {
        ASSERT_TRUE(item->save(true)) << item->name().toStdString();
        ids.append(item->ID());
    }
    ASSERT_TRUE(box.setObjectsID(QStringLiteral("objects"), ids, false));
}

TEST(ObjectsChild, DISABLED_LoadObjects)
{
    test_support::StoredValues box(boxNode);
    QVector<int> const ids = box.getObjectsID(QStringLiteral("objects"));
    // An assertion that ends the test, because the indexes 0 to 4 are used below without another
    // check.
    ASSERT_EQ(ids.size(), 5);

    // Both arrays run parallel to the saved IDs. The type and the field differ for some kinds: an
    // "effectStack" keeps its content under "effects", a "draw" under "paint" and a "title" under
    // "lower_third".
    char const* const types[] = {"text", "time", "effectStack", "draw", "title"};
    char const* const fields[] = {"text", "time", "effects", "paint", "lower_third"};
    for (int i = 0; i < 5; ++i) {
        test_support::StoredVariants stored(ids[i]);
        EXPECT_EQ(stored.stored(QStringLiteral("type")), QVariant(QString(types[i])));
        // An item stores its content as a separate object and links it by ID; a value below 0
        // would mean there is no link.
        EXPECT_GE(stored.getObjectID(QString(fields[i])), 0) << fields[i] << " is not linked";
    }

    TextObjectItem text;
    text.load(ids[0]);
    // The text comes back with its white space untouched; folding applies to the name alone, which
    // is worked out again after loading.
    EXPECT_EQ(text.textInterface()->text(), QStringLiteral("  Hello \n world "));
    EXPECT_EQ(text.name(), QStringLiteral("Hello world"));
    EXPECT_EQ(text.textInterface()->rect(), QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(text.textInterface()->textColor(), QColor(1, 2, 3));
    EXPECT_TRUE(text.isTextEnabled());

    TimeObjectItem time;
    time.load(ids[1]);
    // One enabled part is enough for the time item to count as enabled: the clock was switched on
    // before saving, the timer was not.
    EXPECT_FALSE(time.isTimeDisabled());
    EXPECT_TRUE(time.timeInterface()->clock()->isEnabled());
    EXPECT_FALSE(time.timeInterface()->timer()->isEnabled());
    // The dial keeps where it was put; its size comes from the skin and the scale.
    EXPECT_EQ(time.timeInterface()->stopwatch()->rect().topLeft(), QPointF(0.5, 0.5));
    // Links go one level deeper here: the item points to the time interface, whose own stored
    // object points to the clock. The clock must have taken over that stored ID, not received a
    // new one.
    EXPECT_EQ(test_support::StoredVariants(time.timeInterface()->ID()).getObjectID(QStringLiteral("clock")),
              time.timeInterface()->clock()->ID());

    EffectsObjectItem effects;
    effects.load(ids[2]);
    EXPECT_FALSE(effects.isVisible());

    // These tools are not enabled or given a colour, and no stroke is made here, so the blue dot
    // in the middle has to come from the stored drawing.
    core::video::paint::PaintToolSettings tools(nullptr);
    auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
    DrawObjectItem draw(paint, nullptr);
    draw.load(ids[3]);
    EXPECT_TRUE(draw.isVisible());
    EXPECT_EQ(paint->copyBuffer().pixelColor(640, 360), QColor(0, 0, 255));

    LowerThirdObjectItem titles(std::make_shared<core::video::lower_third::LowerThirdModel>(nullptr));
    titles.load(ids[4]);
    // The model the item was built with takes on the ID of the stored one, so it continues that
    // object instead of starting a new one.
    EXPECT_EQ(titles.lowerThirdModel()->ID(), test_support::StoredVariants(ids[4]).getObjectID("lower_third"));
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);
