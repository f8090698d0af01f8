#include "libcore/misc/cursor.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/stack.h"

#include "tests/libcore/video/effects/stack/stack_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(gui_application);

namespace stack_pointer_test {

using core::misc::CursorShape;
using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::Stack;
using stack_fixture::line;
using stack_fixture::Spec;
using stack_fixture::StackSignals;
using stack_fixture::Stored;

void expectArea(QRectF const& actual, QRectF const& expected, char const* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// Two squares on a square frame, the second over the first where both lie in 0.35 to 0.45; optionally a full-frame
// picture on top of both, which covers everything but never takes a press.
class StackPointer : public stack_fixture::StackTest
{
protected:
    void build(bool withFullFrame = false)
    {
        std::vector<Spec> specs = {{"under", "object", stack_fixture::placed(0.05, 0.05, 0.4, 0.4), Qt::red},
                                   {"over", "object", stack_fixture::placed(0.35, 0.35, 0.4, 0.4), Qt::blue}};
        if (withFullFrame)
            specs.push_back({"veil", "fullscreen_object", "", QColor(0, 0, 0, 0)});
        hashes = add(specs);
        stack = boundStack();
        for (auto const& hash : hashes)
            stack->pushBack(hash);
        ASSERT_TRUE(stack_fixture::arrived(*stack, static_cast<int>(hashes.size())));
        under = stack->effects()[0];
        over = stack->effects()[1];
        // The first frame fits each area to its picture.
        QImage image = stack_fixture::frame();
        stack->draw(&image, nullptr);
        expectArea(under->rect(), QRectF(0.05, 0.05, 0.4, 0.4), "under, as packaged");
        expectArea(over->rect(), QRectF(0.35, 0.35, 0.4, 0.4), "over, as packaged");
    }

    QByteArray storedConfig(int index) const
    {
        return Stored(stack->getObjectsID(QStringLiteral("effect_insts"))[index])
            .getValue(QStringLiteral("effect_config"))
            .toByteArray();
    }

    std::vector<EffectHash> hashes;
    std::unique_ptr<Stack> stack;
    QSharedPointer<AbstractEffect> under, over;
};

QPointF const inUnder(0.2, 0.2);
QPointF const inOverlap(0.4, 0.4);
QPointF const inOver(0.6, 0.6);
QPointF const inNeither(0.9, 0.1);

TEST_F(StackPointer, TheTopmostEffectUnderThePointerTakesTheFocus)
{
    build();
    EXPECT_FALSE(stack->isFocused());
    EXPECT_TRUE(stack->mouseMoveEvent(inUnder, {}));
    EXPECT_TRUE(under->focus());
    EXPECT_TRUE(stack->isFocused());

    EXPECT_TRUE(stack->mouseMoveEvent(inOverlap, {}));
    EXPECT_TRUE(over->focus()) << "the later one in the list is on top";
    EXPECT_FALSE(under->focus());

    // A second move over the same effect keeps its focus.
    EXPECT_TRUE(stack->mouseMoveEvent(inOverlap + QPointF(0.01, 0.01), {}));
    EXPECT_TRUE(over->focus());

    EXPECT_FALSE(stack->mouseMoveEvent(inNeither, {}));
    EXPECT_FALSE(over->focus());
    EXPECT_FALSE(under->focus());

    stack->mouseLeaveEvent();
    EXPECT_FALSE(stack->isFocused());
}

// A press the full-frame picture on top declines goes to the square under it, which comes to the end of the list;
// a drag then moves it, also where the pointer leaves its area, and the release stores where it went.
TEST_F(StackPointer, APressBringsTheEffectToTheEndAndTheDragGoesToIt)
{
    build(true);
    StackSignals recorded(*stack);
    int const overId = stack->itemId(1);

    EXPECT_FALSE(stack->mouseLeftButtonPressEvent(QPointF(0.97, 0.03))) << "only the full-frame picture is there";
    EXPECT_TRUE(recorded.take().empty());

    ASSERT_TRUE(stack->mouseLeftButtonPressEvent(inOverlap));
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("moved", overId, 3)}));
    EXPECT_EQ(stack_fixture::order(*stack), std::vector<EffectHash>({hashes[0], hashes[2], hashes[1]}));
    EXPECT_TRUE(over->focus());
    EXPECT_TRUE(stack->isFocused());

    stack->mouseMoveEvent(inOverlap + QPointF(0.1, 0.05), {});
    expectArea(over->rect(), QRectF(0.45, 0.40, 0.4, 0.4), "moved by the drag");
    // Far off its area, even over the other square: the press holds it. The area stays inside the frame.
    stack->mouseMoveEvent(QPointF(0.99, 0.99), {});
    expectArea(over->rect(), QRectF(0.6, 0.6, 0.4, 0.4), "held inside the frame");
    stack->mouseMoveEvent(inUnder, {});
    expectArea(over->rect(), QRectF(0.15, 0.15, 0.4, 0.4), "over the other square");
    expectArea(under->rect(), QRectF(0.05, 0.05, 0.4, 0.4), "the other square stays");
    EXPECT_FALSE(under->focus());

    EXPECT_TRUE(storedConfig(2).isEmpty()) << "nothing stored while dragging";
    stack->mouseLeftButtonReleaseEvent(inUnder);
    EXPECT_EQ(storedConfig(2), over->saveSettings());
    EXPECT_TRUE(storedConfig(0).isEmpty());

    // Released: a move no longer drags.
    stack->mouseMoveEvent(QPointF(0.5, 0.5), {});
    expectArea(over->rect(), QRectF(0.15, 0.15, 0.4, 0.4), "released");
    QImage image = stack_fixture::frame();
    stack->draw(&image, nullptr);
    test_support::keepPicture(image, "stack_dragged_to_the_top");
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.3, 0.3), Qt::blue, 30));
}

TEST_F(StackPointer, ADisabledEffectGetsNoPointerEvents)
{
    build();
    stack->setEnabled(1, false);
    StackSignals recorded(*stack);
    EXPECT_FALSE(stack->mouseMoveEvent(inOver, {}));
    EXPECT_FALSE(stack->mouseLeftButtonPressEvent(inOver));
    stack->mouseMoveEvent(inOver + QPointF(0.1, 0.1), {});
    stack->mouseLeftButtonReleaseEvent(inOver);
    EXPECT_FALSE(over->focus());
    EXPECT_FALSE(stack->isFocused());
    expectArea(over->rect(), QRectF(0.35, 0.35, 0.4, 0.4), "untouched");
    EXPECT_TRUE(recorded.take().empty());

    // In the overlap the enabled one below takes it.
    EXPECT_TRUE(stack->mouseLeftButtonPressEvent(inOverlap));
    EXPECT_TRUE(under->focus());
}

TEST_F(StackPointer, TheSelectedEffectKeepsItsFocusAndGivesTheCursor)
{
    build();
    stack->setSelect(true);
    EXPECT_EQ(stack->cursorShape(), CursorShape::Arrow) << "nothing hovered, nothing selected";

    ASSERT_TRUE(stack->mouseMoveEvent(inOver, {}));
    stack->setSelect(true);
    EXPECT_TRUE(over->focus());
    EXPECT_FALSE(stack->isFocused()) << "the hovered effect became the selected one";
    // On its edge the cursor follows the selected effect.
    stack->mouseMoveEvent(QPointF(0.75, 0.6), {});
    EXPECT_EQ(stack->cursorShape(), over->cursorShape());
    EXPECT_EQ(stack->cursorShape(), CursorShape::SizeHor);

    // Another effect hovered and left loses its focus; the selected one keeps it throughout.
    ASSERT_TRUE(stack->mouseMoveEvent(inUnder, {}));
    EXPECT_TRUE(under->focus());
    EXPECT_TRUE(over->focus());
    stack->mouseLeaveEvent();
    EXPECT_FALSE(under->focus());
    EXPECT_TRUE(over->focus());

    // Hovering the selected effect and leaving the preview keeps its focus.
    ASSERT_TRUE(stack->mouseMoveEvent(inOver, {}));
    stack->mouseLeaveEvent();
    EXPECT_TRUE(over->focus());
    EXPECT_FALSE(stack->isFocused());

    // Selecting while nothing is hovered clears the selection.
    stack->setSelect(true);
    EXPECT_FALSE(over->focus());
    EXPECT_EQ(stack->cursorShape(), CursorShape::Arrow);

    // Removing another instance of the selected effect drops the selection too.
    ASSERT_TRUE(stack->mouseMoveEvent(QPointF(0.448, 0.2), {}));
    stack->setSelect(true);
    EXPECT_EQ(stack->cursorShape(), CursorShape::SizeHor);
    stack->pushBack(hashes[0]);
    stack->remove(2);
    EXPECT_EQ(stack->cursorShape(), CursorShape::Arrow);
}

TEST_F(StackPointer, AHiddenStackTakesNoPointerInputAndIsNeverFocused)
{
    build();
    ASSERT_TRUE(stack->mouseMoveEvent(inOver, {}));
    stack->setVisible(false);
    EXPECT_FALSE(stack->isFocused());
    StackSignals recorded(*stack);
    EXPECT_FALSE(stack->mouseMoveEvent(inUnder, {}));
    EXPECT_FALSE(stack->mouseLeftButtonPressEvent(inUnder));
    EXPECT_FALSE(under->focus());
    EXPECT_TRUE(recorded.take().empty());
    stack->setVisible(true);
    EXPECT_TRUE(stack->isFocused());
}

using StackGroup = stack_fixture::StackTest;

QStringList groupFiles()
{
    return QDir(core::misc::groupEffectFolder()).entryList(QDir::Files, QDir::Name);
}

TEST_F(StackGroup, OnlyArrivedEnabledEffectsMakeAGroup)
{
    auto const hashes = add({{"a"}, {"b"}});
    auto const stack = boundStack();
    EXPECT_FALSE(stack->canGenerateGroup()) << "empty";
    stack->pushBack(hashes[0]);
    stack->pushBack(hashes[1]);
    EXPECT_FALSE(stack->canGenerateGroup()) << "the effects have not arrived yet";
    ASSERT_TRUE(stack_fixture::arrived(*stack, 2));
    EXPECT_TRUE(stack->canGenerateGroup());
    stack->setEnabledAll(false);
    EXPECT_FALSE(stack->canGenerateGroup()) << "all disabled";

    EXPECT_FALSE(stack->generateEffectGroup(QStringLiteral("Nothing in it"))) << "a group needs members";
    stack->setEnabled(1, true);
    EXPECT_FALSE(stack->generateEffectGroup(QString()));
    EXPECT_TRUE(groupFiles().isEmpty());
}

// The file is named after the cleaned name (or "group" when nothing is left of it), the next free number added;
// the group carries the name as the user typed it, the enabled members in list order with their settings, and the
// catalogue takes it in. Put in a stack, the group draws its members where the user had dragged them.
TEST_F(StackGroup, TheGroupFileIsNamedAfterTheNameAndDrawsItsMembers)
{
    QColor const red(250, 40, 40), blue(40, 40, 250), green(40, 230, 40);
    auto const hashes = add({{"left", "object", stack_fixture::placed(0.0, 0.0, 0.3, 0.3), red},
                             {"right", "object", stack_fixture::placed(0.6, 0.6, 0.3, 0.3), blue},
                             {"skipped", "object", stack_fixture::placed(0.0, 0.6, 0.3, 0.3), green}});
    auto const stack = boundStack();
    for (auto const& hash : hashes)
        stack->pushBack(hash);
    ASSERT_TRUE(stack_fixture::arrived(*stack, 3));
    QImage fitted = stack_fixture::frame();
    stack->draw(&fitted, nullptr);
    stack->setEnabled(2, false);
    // The left square dragged by (0.1, 0.2); the press brings it to the end.
    ASSERT_TRUE(stack->mouseMoveEvent(QPointF(0.15, 0.15), {}));
    ASSERT_TRUE(stack->mouseLeftButtonPressEvent(QPointF(0.15, 0.15)));
    stack->mouseMoveEvent(QPointF(0.25, 0.35), {});
    stack->mouseLeftButtonReleaseEvent(QPointF(0.25, 0.35));
    auto const left = stack->effects()[2];
    expectArea(left->rect(), QRectF(0.1, 0.2, 0.3, 0.3), "dragged");

    struct Case
    {
        QString name;
        QString file;
    };
    std::vector<Case> const cases = {
        {QStringLiteral("Party: night"), QStringLiteral("Party night.vzv")},
        {QStringLiteral("**"), QStringLiteral("group.vzv")},
        {QStringLiteral("?|"), QStringLiteral("group_1.vzv")},
    };
    std::vector<EffectHash> groups;
    for (auto const& c : cases) {
        ASSERT_TRUE(stack->generateEffectGroup(c.name)) << c.name.toStdString();
        QString const path = core::misc::groupEffectFolder() + c.file;
        ASSERT_TRUE(QFileInfo::exists(path))
            << path.toStdString() << " among " << groupFiles().join(", ").toStdString();
        EffectHash const hash = core::video::effects::calculateHash(path);
        groups.push_back(hash);
        auto const lines = settle();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "added " + explorer_test::hex(hash)), lines.end())
            << c.name.toStdString();
        EXPECT_EQ(explorer->info(hash, false).name, c.name);
        EXPECT_EQ(explorer->categoryOfEffect(hash), core::video::effects::Groups);
        auto const members = core::video::effects::GroupEffectFile::extractFromEffectData(path);
        ASSERT_EQ(members.size(), 2) << c.name.toStdString();
        EXPECT_EQ(members[0].hash, hashes[1]);
        EXPECT_EQ(members[1].hash, hashes[0]);
        EXPECT_EQ(members[1].config, left->saveSettings());
    }
    EXPECT_EQ(groupFiles(), QStringList({"Party night.vzv", "group.vzv", "group_1.vzv"}));

    auto const grouped = boundStack();
    ASSERT_EQ(grouped->pushBack(groups[0]), 0);
    ASSERT_TRUE(stack_fixture::arrived(*grouped, 1));
    EXPECT_EQ(grouped->effects()[0]->type(), core::video::effects::EffectType::Vzv2Group);
    QImage image = stack_fixture::frame();
    grouped->draw(&image, nullptr);
    test_support::keepPicture(image, "stack_group_of_two");
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.25, 0.35), red)) << "where it was dragged to";
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.75, 0.75), blue));
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.05, 0.05), stack_fixture::ground));
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.15, 0.75), stack_fixture::ground)) << "disabled";
}

} // namespace stack_pointer_test
