// The objects facade's text calls on a real engine root: each setter reaches the scene's text object, each change
// is reported queued with the value the text holds when the report arrives, and a text gone from its scene answers
// nothing.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/core/facade/live_scene_objects.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

// Drives the text setters of Objects on a live text object and checks each in two places: in the
// engine's Text, read directly, and in the signal that follows. The fixture holds one text under
// two handles, a shared pointer into the engine and the integer ID the facade takes, so a test can
// write through one and read through the other. Setters act at once while their reports wait for
// settle(), so a test reads the value first, then settles, then counts reports.
VZ_USE_TEST_MAIN(gui_application);

namespace objects_text_facade_test {

using core::facade::Objects;
using core::facade::SelectedKind;
using core::video::IObjectItem;
using core::video::text::Text;

class ObjectsTextFacade : public test_support::LiveSceneObjects
{
protected:
    void SetUp() override
    {
        LiveSceneObjects::SetUp();
        object = addObject(IObjectItem::Type::Text);
        ASSERT_TRUE(object);
        // The cast reaches the engine's own Text, so a test can check a value without asking the
        // facade that wrote it.
        text = dynamic_cast<core::video::TextObjectItem*>(object.data())->textInterface();
        ASSERT_TRUE(text);
        // The scene is asked for its last object of the text kind, which is the one just added. An
        // ID must be above 0 to count as found.
        id = objects.lastObject(box->id(), SelectedKind::Text);
        ASSERT_GT(id, 0);
    }

    QSharedPointer<IObjectItem> object;
    // Shared ownership keeps the Text readable after the scene has dropped its object, which the
    // last test relies on.
    QSharedPointer<Text> text;
    int id = 0;
};

TEST_F(ObjectsTextFacade, EachSetterReachesTheTextAndIsReportedQueued)
{
    QFont bold(QStringLiteral("DejaVu Sans"), 31);
    bold.setBold(true);
    bold.setUnderline(true);
    QColor const halfRed(255, 0, 0, 128);
    QColor const blue(0, 0, 255);

    // One setter call, the spy that must hear of it, and a direct read of the engine's value. The
    // expected value serves twice, for the engine and for the report, so a limited input lists the
    // limited value.
    struct Case
    {
        char const* name;
        std::function<bool()> set;
        QSignalSpy* spy;
        std::function<QVariant()> held;
        QVariant expected;
    };
    QSignalSpy content(&objects, &Objects::textContentChanged);
    QSignalSpy visible(&objects, &Objects::textVisibleChanged);
    QSignalSpy font(&objects, &Objects::textFontChanged);
    QSignalSpy alignment(&objects, &Objects::textAlignmentChanged);
    QSignalSpy color(&objects, &Objects::textColorChanged);
    QSignalSpy background(&objects, &Objects::textBackgroundColorChanged);
    QSignalSpy type(&objects, &Objects::textScrollingTypeChanged);
    QSignalSpy speed(&objects, &Objects::textScrollingSpeedChanged);
    // The rows run in order on the same text, and the state read after the loop shows the last row
    // of each setter. Scrolling type goes to 2, then 9 is held as 0; speed goes to 0.73, then 1.5
    // is held as 1, then -0.5 is held as 0.2.
    Case const cases[] = {
        {"words", [&] { return objects.setTextContent(id, QStringLiteral("On air")); }, &content,
         [&] { return QVariant(text->text()); }, QStringLiteral("On air")},
        {"hidden", [&] { return objects.setTextVisible(id, false); }, &visible,
         [&] { return QVariant(text->isVisible()); }, false},
        {"font", [&] { return objects.setTextFont(id, bold); }, &font, [&] { return QVariant(text->font()); }, bold},
        {"right aligned", [&] { return objects.setTextAlignment(id, 3); }, &alignment,
         [&] { return QVariant(int(text->alignment())); }, 3},
        {"translucent text colour", [&] { return objects.setTextColor(id, halfRed); }, &color,
         [&] { return QVariant(text->textColor()); }, halfRed},
        {"background colour", [&] { return objects.setTextBackgroundColor(id, blue); }, &background,
         [&] { return QVariant(text->backgroundColor()); }, blue},
        {"top to bottom", [&] { return objects.setTextScrollingType(id, 2); }, &type,
         [&] { return QVariant(int(text->scrollingType())); }, 2},
        {"a type outside 0..4 is no scrolling", [&] { return objects.setTextScrollingType(id, 9); }, &type,
         [&] { return QVariant(int(text->scrollingType())); }, 0},
        {"speed 0.73", [&] { return objects.setTextScrollingSpeed(id, 0.73f); }, &speed,
         [&] { return QVariant(text->scrollingSpeed()); }, 0.73f},
        {"speed above 1 kept at 1", [&] { return objects.setTextScrollingSpeed(id, 1.5f); }, &speed,
         [&] { return QVariant(text->scrollingSpeed()); }, 1.0f},
        {"speed below 0 becomes 0.2", [&] { return objects.setTextScrollingSpeed(id, -0.5f); }, &speed,
         [&] { return QVariant(text->scrollingSpeed()); }, 0.2f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Type and speed rows share a spy, so reports of an earlier row must go before this row is
        // counted.
        c.spy->clear();
        ASSERT_TRUE(c.set());
        EXPECT_EQ(c.held(), c.expected);
        // The engine already holds the new value here while the report is still waiting for the
        // event loop.
        EXPECT_EQ(c.spy->count(), 0) << "queued";
        settle();
        ASSERT_EQ(c.spy->count(), 1);
        EXPECT_EQ(c.spy->at(0).at(0).toInt(), id);
        // The report carries what the text holds, not what was passed: speed 1.5 is reported as
        // 1.0.
        EXPECT_EQ(c.spy->at(0).at(1), c.expected);
    }

    std::optional<Objects::TextState> const state = objects.textState(id);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text, QStringLiteral("On air"));
    EXPECT_FALSE(state->visible);
    EXPECT_EQ(state->font, bold);
    EXPECT_EQ(state->alignment, 3);
    EXPECT_EQ(state->textColor, halfRed);
    EXPECT_EQ(state->backgroundColor, blue);
    EXPECT_EQ(state->scrollingType, 0);
    EXPECT_FLOAT_EQ(state->scrollingSpeed, 0.2f);
    // No row sets this field, so it is compared with the engine instead of a fixed value.
    EXPECT_EQ(state->enabled, text->isEnabled());

    // Enabling is the engine's, not the panel's: it is only reported.
    QSignalSpy enabled(&objects, &Objects::textEnabledChanged);
    // Flipping the present value guarantees a real change whatever the text started with.
    text->setEnabled(!text->isEnabled());
    settle();
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_EQ(enabled.at(0).at(1).toBool(), text->isEnabled());
}

// Keys typed faster than the reports arrive: every report carries the newest words, so a panel that shows what
// is reported never puts back a shorter text under the user's cursor.
TEST_F(ObjectsTextFacade, ReportsThatPileUpCarryTheNewestValue)
{
    QSignalSpy content(&objects, &Objects::textContentChanged);
    // The loop never settles, so the event loop gets no turn and all three reports are still
    // waiting when the last word is set.
    for (QString const& typed : {QStringLiteral("H"), QStringLiteral("He"), QStringLiteral("Hel")})
        ASSERT_TRUE(objects.setTextContent(id, typed));
    settle();
    ASSERT_EQ(content.count(), 3);
    // The reports are not merged, but each takes its words on delivery: the one caused by "H" also
    // says "Hel".
    for (QList<QVariant> const& report : content)
        EXPECT_EQ(report.at(1).toString(), QStringLiteral("Hel"));
}

TEST_F(ObjectsTextFacade, AWholePageOfTextIsKeptWhole)
{
    QString const page(100000, QLatin1Char('x'));
    ASSERT_TRUE(objects.setTextContent(id, page));
    EXPECT_EQ(text->text(), page);
    EXPECT_EQ(objects.textState(id)->text.size(), 100000);
}

TEST_F(ObjectsTextFacade, ATextGoneFromItsSceneAndOtherObjectsAnswerNothing)
{
    auto const drawing = addObject(IObjectItem::Type::Draw);
    ASSERT_TRUE(drawing);
    // A drawing has a valid ID of its own, so the refusals below come from its kind, not from an
    // unknown number.
    int const drawingId = objects.lastObject(box->id(), SelectedKind::Drawing);
    ASSERT_GT(drawingId, 0);
    EXPECT_FALSE(objects.textState(drawingId));
    EXPECT_FALSE(objects.setTextContent(drawingId, QStringLiteral("x")));
    EXPECT_FALSE(objects.textState(0));
    EXPECT_FALSE(objects.setTextVisible(12345, true));

    QSignalSpy content(&objects, &Objects::textContentChanged);
    // A change made just before the text leaves: its report finds the text gone and is dropped.
    text->setText(QStringLiteral("late"));
    // The deletion has to come before settle(). The report for "late" is already queued at this
    // point; settling first would deliver it while the text is still in its scene.
    box->objectList()->deleteObject(object);
    settle();
    EXPECT_EQ(content.count(), 0);

    struct Refused
    {
        char const* name;
        std::function<bool()> set;
    };
    // The ID was good until the deletion, so each refusal here is due to the text having left.
    Refused const refused[] = {
        {"words", [&] { return objects.setTextContent(id, QStringLiteral("gone")); }},
        {"visible", [&] { return objects.setTextVisible(id, true); }},
        {"font", [&] { return objects.setTextFont(id, QFont()); }},
        {"alignment", [&] { return objects.setTextAlignment(id, 1); }},
        {"colour", [&] { return objects.setTextColor(id, Qt::green); }},
        {"background", [&] { return objects.setTextBackgroundColor(id, Qt::green); }},
        {"type", [&] { return objects.setTextScrollingType(id, 3); }},
        {"speed", [&] { return objects.setTextScrollingSpeed(id, 0.5f); }},
    };
    for (Refused const& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(r.set());
    }
    EXPECT_FALSE(objects.textState(id));
    // The fixture's pointer still reaches the Text, and "late" shows that the refused call did not
    // write "gone" into it.
    EXPECT_EQ(text->text(), QStringLiteral("late"));
}

} // namespace objects_text_facade_test
