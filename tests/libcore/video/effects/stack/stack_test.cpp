/*
 * Exercises the effect stack from editing and drawing to catalogue changes and reloading from
 * settings. Tests put effects into the catalogue, push their hashes into a stack, and compare the
 * list, the recorded signal lines and the stored item objects. Items exist as soon as they are
 * pushed, but the effects made for them arrive through the event loop, so tests wait with
 * arrived() before using those effects. The restart test spans two processes: the parent stores a
 * stack and passes its expectations through the environment to a test that normally stays
 * disabled.
 */
#include "libcore/video/effects/stack.h"

#include "libcore/video/effects/dummy_effect.h"
#include "tests/libcore/video/effects/stack/stack_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>

VZ_USE_TEST_MAIN(gui_application);

namespace stack_test {

using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::Explorer;
using core::video::effects::Stack;
using core::video::effects::VisualState;
using stack_fixture::added;
using stack_fixture::line;
using stack_fixture::Spec;
using stack_fixture::StackSignals;
using stack_fixture::Stored;

using StackEditing = stack_fixture::StackTest;
using StackCatalogue = stack_fixture::StackTest;
using StackDrawing = stack_fixture::StackTest;
using StackPersistence = stack_fixture::StackTest;

// The stored list of the stack's item settings objects and each one's hash.
std::vector<EffectHash> storedHashes(Stack const& stack)
{
    // The hashes are read from the settings objects in the order of their ids there, not from the
    // stack's own list, so a comparison covers the stored order as well as the contents.
    std::vector<EffectHash> hashes;
    for (int const id : stack.getObjectsID(QStringLiteral("effect_insts")))
        hashes.push_back(Stored(id).getValue(QStringLiteral("effect_hash")).value<EffectHash>());
    return hashes;
}

// Walks the same id list as storedHashes, so position i in both results belongs to the same stored
// item. A value that was never stored would read as false here.
std::vector<bool> storedEnabled(Stack const& stack)
{
    std::vector<bool> flags;
    for (int const id : stack.getObjectsID(QStringLiteral("effect_insts")))
        flags.push_back(Stored(id).getValue(QStringLiteral("enabled")).toBool());
    return flags;
}

TEST_F(StackEditing, InsertClampsTheIndexAndEveryOccurrenceIsAnEnabledItemOfItsOwn)
{
    // Ids count insertions while indexes follow the list. A gets id 0, B id 1, C id 2 with index
    // 99 cut to 2, and the second A id 3 with index -5 raised to 0. The list A, A, B, C therefore
    // has the ids 3, 0, 1, 2.
    auto const hashes = add({{"a"}, {"b"}, {"c"}});
    EffectHash const a = hashes[0], b = hashes[1], c = hashes[2];
    auto const stack = boundStack();
    StackSignals recorded(*stack);

    EXPECT_EQ(stack->insert(a, 0), 0);
    EXPECT_EQ(stack->pushBack(b), 1);
    EXPECT_EQ(stack->insert(c, 99), 2) << "past the end: appended";
    EXPECT_EQ(stack->insert(a, -5), 3) << "before the start: first";
    EXPECT_EQ(stack_fixture::order(*stack), std::vector<EffectHash>({a, a, b, c}));
    // An insertion gives two lines, added and then enabled. The added line holds the id, the final
    // index and the hash, so the last insertion reads 3, 0, A and shows the clamped index instead
    // of -5.
    EXPECT_EQ(recorded.take(),
              std::vector<std::string>({added(0, 0, a), line("enabled", 0, 1), added(1, 1, b), line("enabled", 1, 1),
                                        added(2, 2, c), line("enabled", 2, 1), added(3, 0, a), line("enabled", 3, 1)}));

    // The same effect twice: two items, ids one after the other, both enabled.
    EXPECT_EQ(stack->itemId(0), 3);
    EXPECT_EQ(stack->itemId(1), 0);
    EXPECT_TRUE(stack->isEnabledById(0));
    EXPECT_TRUE(stack->isEnabledById(3));
    EXPECT_EQ(stack->effectById(3), a);
    EXPECT_EQ(stack->indexById(2), 3);
    // With four items, index 4 is the first one past the end. Lookups that find nothing answer
    // with -1 for an id and a default-constructed hash for an effect.
    EXPECT_EQ(stack->itemId(4), -1);
    EXPECT_EQ(stack->effectAt(4), EffectHash());
    EXPECT_EQ(stack->effectById(9), EffectHash());
    EXPECT_TRUE(stack->isExists(b));
    EXPECT_FALSE(stack->isExists(-1));

    // Counted and listed before the effects arrive; the factory's results come through the event loop.
    ASSERT_TRUE(stack_fixture::arrived(*stack, 4));
    EXPECT_EQ(stack->effects().size(), 4);
    EXPECT_EQ(stack->effects()[0]->hash(), a);
    EXPECT_EQ(stack->effects()[0]->type(), EffectType::Vzv2Object);
    EXPECT_NE(stack->effects()[0], stack->effects()[1]) << "each occurrence has an effect of its own";

    // The fourth insertion went to the front, so a list that was merely appended to in storage
    // would read A, B, C, A and fail here.
    EXPECT_EQ(storedHashes(*stack), std::vector<EffectHash>({a, a, b, c}));
    EXPECT_EQ(storedEnabled(*stack), std::vector<bool>({true, true, true, true}));
}

TEST_F(StackEditing, EnablingTellsWhetherEveryNamedItemChanged)
{
    auto const hashes = add({{"a"}, {"b"}});
    auto const stack = boundStack();
    int const first = stack->pushBack(hashes[0]);
    int const second = stack->pushBack(hashes[1]);
    ASSERT_TRUE(stack_fixture::arrived(*stack, 2));
    // The recorder is attached after the two insertions, so their added and enabled lines do not
    // show up in the first case.
    StackSignals recorded(*stack);

    struct Case
    {
        char const* what;
        std::function<bool()> call;
        bool result;
        std::vector<std::string> signalLines;
        std::vector<bool> enabled; // of both items afterwards
    };
    // The cases share one stack and run in order, each starting from the flags the one before it
    // left. The result is true when every named item changed, which also holds for an empty list
    // of ids. Ids 0 and 1 are in use, so 7 belongs to no item, and index 2 is just past the end.
    std::vector<Case> const cases = {
        {"enabling an enabled item", [&] { return stack->setEnabled(0, true); }, false, {}, {true, true}},
        {"an index outside the list", [&] { return stack->setEnabled(2, false); }, false, {}, {true, true}},
        {"disabling by index",
         [&] { return stack->setEnabled(0, false); },
         true,
         {line("enabled", first, 0)},
         {false, true}},
        {"an id no item has", [&] { return stack->setEnabledById(7, true); }, false, {}, {false, true}},
        // The known item changed all the same.
        {"one unknown id beside a known one",
         [&] {
             return stack->setEnabledByIds({first, 7}, true);
         },
         false,
         {line("enabled", first, 1)},
         {true, true}},
        {"ids of items that both change",
         [&] {
             // The ids are passed in reverse list order on purpose: the signals follow the order
             // of the argument, second before first, not the order of the items.
             return stack->setEnabledByIds({second, first}, false);
         },
         true,
         {line("enabled", second, 0), line("enabled", first, 0)},
         {false, false}},
        {"ids of which one is already so",
         [&] { return stack->setEnabledByIds({first}, false); },
         false,
         {},
         {false, false}},
        {"no ids", [&] { return stack->setEnabledByIds({}, true); }, true, {}, {false, false}},
        {"by id",
         [&] { return stack->setEnabledById(second, true); },
         true,
         {line("enabled", second, 1)},
         {false, true}},
    };
    for (auto const& c : cases) {
        // The call happens inside this expectation, so the checks after it must stay behind it.
        // Taking the signal lines also empties the recorder for the next case.
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(recorded.take(), c.signalLines) << c.what;
        EXPECT_EQ(std::vector<bool>({stack->isEnabled(0), stack->isEnabled(1)}), c.enabled) << c.what;
        EXPECT_EQ(storedEnabled(*stack), c.enabled) << c.what;
    }

    // The effects follow: a disabled object is hidden, an enabled one shown.
    EXPECT_EQ(stack->effects()[0]->visualState(), VisualState::Hidden);
    EXPECT_EQ(stack->effects()[1]->visualState(), VisualState::Shown);
    // The last case left the flags at false and true, so only the first item changes and only it
    // is signalled.
    stack->setEnabledAll(true);
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("enabled", first, 1)}));
    EXPECT_EQ(stack->effects()[0]->visualState(), VisualState::Shown);
}

// The item lands before the item that stood at the index; the index of the count moves it to the end.
TEST_F(StackEditing, SetPositionPlacesTheItemBeforeTheOneAtTheIndex)
{
    auto const hashes = add({{"p"}, {"q"}, {"r"}});
    EffectHash const p = hashes[0], q = hashes[1], r = hashes[2];
    struct Case
    {
        char const* what;
        int moved; // index in P, Q, R
        int newIndex;
        std::vector<EffectHash> order;
        int signalled;
    };
    // The index counts positions in the list before the move. P to 2 lands before R and ends at
    // position 1, yet the signal carries 2. Indexes outside the list are clamped, 99 to 3 and -4
    // to 0, and the signal carries the clamped value. Q to 1 leaves the order as it was but is
    // still signalled.
    std::vector<Case> const cases = {
        {"P to 2", 0, 2, {q, p, r}, 2},   {"R to 0", 2, 0, {r, p, q}, 0},   {"P to 3", 0, 3, {q, r, p}, 3},
        {"Q to 99", 1, 99, {p, r, q}, 3}, {"R to -4", 2, -4, {r, p, q}, 0}, {"Q to 1", 1, 1, {p, q, r}, 1},
    };
    for (auto const& c : cases) {
        // Each case gets a new stack, so that the moved index always refers to the starting order
        // P, Q, R.
        auto const stack = boundStack();
        for (auto const& hash : hashes)
            stack->pushBack(hash);
        StackSignals recorded(*stack);
        int const id = stack->itemId(c.moved);
        stack->setPosition(id, c.newIndex);
        EXPECT_EQ(stack_fixture::order(*stack), c.order) << c.what;
        EXPECT_EQ(recorded.take(), std::vector<std::string>({line("moved", id, c.signalled)})) << c.what;
        EXPECT_EQ(storedHashes(*stack), c.order) << c.what;

        stack->setPosition(42, 0);
        EXPECT_TRUE(recorded.take().empty()) << c.what << ": an id no item has";
        EXPECT_EQ(stack_fixture::order(*stack), c.order) << c.what;
    }
}

TEST_F(StackEditing, RemovalsTellWhichItemWentAndABadIndexIsLogged)
{
    auto const hashes = add({{"a"}, {"b"}});
    EffectHash const a = hashes[0], b = hashes[1];
    auto const stack = boundStack();
    for (EffectHash const& hash : {a, b, a, b, a})
        stack->pushBack(hash);
    StackSignals recorded(*stack);

    // Five items take the indexes 0 to 4, so 5 is the first bad one. The unknown id 17 is logged
    // as index -1, because the id is turned into an index before the removal; both calls end in
    // the same logging function.
    auto const records = test_support::recordsLoggedBy([&] {
        stack->removeById(17);
        stack->remove(5);
    });
    std::vector<std::string> errors;
    for (auto const& record : records) {
        // Other modules may log during the calls as well, so only the records of this one are
        // counted.
        if (record.module != "effects")
            continue;
        EXPECT_EQ(record.function, "remove_nl");
        EXPECT_NE(record.position.find("libcore/video/effects/stack"), std::string::npos) << record.position;
        errors.push_back(record.level + ": " + record.text);
    }
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Attempt to remove item at nonexistent index: -1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Attempt to remove item at nonexistent index: 5"), std::string::npos) << errors[1];
    EXPECT_EQ(recorded.take(), std::vector<std::string>());
    EXPECT_EQ(stack->count(), 5);

    // The items start as A0, B1, A2, B3, A4. Removing index 1 takes B1 and removing id 0 takes A0,
    // which leaves A2, B3, A4. Removing all of A then signals ids 2 and 4 from front to back and
    // leaves B3.
    stack->remove(1);
    stack->removeById(0);
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("removed", 1, b), line("removed", 0, a)}));
    EXPECT_FALSE(stack->isEnabledById(1));
    stack->removeAllInstancesOf(a);
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("removed", 2, a), line("removed", 4, a)}));
    EXPECT_EQ(stack_fixture::order(*stack), std::vector<EffectHash>({b}));
    EXPECT_EQ(storedHashes(*stack), std::vector<EffectHash>({b}));

    // Ids are never given twice.
    EXPECT_EQ(stack->pushBack(a), 5);
    // The ids 0, 1, 2 and 4 were free again, yet the new item got 5. Clearing signals each item
    // from front to back, here 3 and then 5.
    stack->clear();
    EXPECT_EQ(recorded.take(), std::vector<std::string>({added(5, 1, a), line("enabled", 5, 1), line("removed", 3, b),
                                                         line("removed", 5, a)}));
    EXPECT_EQ(stack->count(), 0);
    EXPECT_TRUE(stack->getObjectsID(QStringLiteral("effect_insts")).isEmpty());
}

TEST_F(StackCatalogue, AnEffectDeletedFromTheCatalogueLeavesEveryStack)
{
    auto const hashes = add({{"gone"}, {"kept"}});
    EffectHash const gone = hashes[0], kept = hashes[1];
    auto const first = boundStack();
    auto const second = boundStack();
    for (EffectHash const& hash : {gone, kept, gone})
        first->pushBack(hash);
    second->pushBack(gone);
    StackSignals firstRecorded(*first);
    StackSignals secondRecorded(*second);

    // Both stacks hold the effect, the first one twice. No wait follows the deletion, so the items
    // must be gone and signalled by the time this call returns.
    explorer->deleteEffect(gone);
    EXPECT_EQ(firstRecorded.take(), std::vector<std::string>({line("removed", 0, gone), line("removed", 2, gone)}));
    EXPECT_EQ(secondRecorded.take(), std::vector<std::string>({line("removed", 0, gone)}));
    EXPECT_EQ(stack_fixture::order(*first), std::vector<EffectHash>({kept}));
    EXPECT_EQ(second->count(), 0);
    EXPECT_EQ(first->pushBack(gone), -1) << "the catalogue no longer knows it";
}

// A catalogued package whose file no reader accepts any longer (damaged on disk after it was catalogued; the
// catalogue does not take in such files itself) still makes an item, whose effect is a placeholder that draws
// nothing.
TEST_F(StackCatalogue, AFileNoReaderAcceptsGivesAPlaceholderEffect)
{
    EffectHash const hash = addOne({"damaged", "object", stack_fixture::placed(0.25, 0.25, 0.5, 0.5)});
    QString const path = explorer->effectPath(hash);
    // The file is damaged after the catalogue has taken it in but before the item is made. The
    // hash is therefore still known and gets index 0, while its effect can only be made from the
    // damaged contents.
    writeFile(path, "just some words\n");
    auto const stack = boundStack();
    StackSignals recorded(*stack);
    ASSERT_EQ(stack->pushBack(hash), 0);
    EXPECT_EQ(recorded.take(), std::vector<std::string>({added(0, 0, hash), line("enabled", 0, 1)}));
    ASSERT_TRUE(stack_fixture::arrived(*stack, 1));
    EXPECT_EQ(stack->effects()[0]->type(), EffectType::Dummy);
    EXPECT_TRUE(stack->isEnabled(0));
    QImage image = stack_fixture::frame();
    stack->draw(&image, nullptr);
    EXPECT_EQ(image, stack_fixture::frame());
}

// An effect that fails in every draw.
class ThrowingEffect : public AbstractEffect
{
public:
    // The flag chooses what is thrown and also gives the two variants different hashes, so that
    // their log records can be told apart.
    explicit ThrowingEffect(bool standard)
        : AbstractEffect(EffectType::Dummy, EngineType::Object, EffectHash(QByteArray(16, standard ? '\x01' : '\x02'))),
          m_standard(standard)
    {}

    void draw(QImage*, core::video::effects::VideoBoxEffectContext*) override
    {
        // Counted before the throw, as nothing after it would run; the count shows how often the
        // stack tried.
        ++draws;
        if (m_standard)
            throw std::runtime_error("picture went away");
        // An int is not derived from std::exception, so a handler for that type alone would let
        // this one out of the stack's draw.
        throw 42;
    }

    int draws = 0;

private:
    bool m_standard;
};

TEST_F(StackDrawing, EnabledEffectsDrawInListOrderAndHiddenOnesDoNot)
{
    // Two squares overlapping in the middle of the frame; the later one draws over the earlier.
    auto const hashes = add({{"under", "object", stack_fixture::placed(0.1, 0.1, 0.5, 0.5), QColor(250, 40, 40)},
                             {"over", "object", stack_fixture::placed(0.4, 0.4, 0.5, 0.5), QColor(40, 40, 250)}});
    auto const stack = boundStack();
    stack->pushBack(hashes[0]);
    stack->pushBack(hashes[1]);
    ASSERT_TRUE(stack_fixture::arrived(*stack, 2));
    QColor const red(250, 40, 40), blue(40, 40, 250);

    // The red square covers 0.1 to 0.6 in both directions and the blue one 0.4 to 0.9. The point
    // 0.2 lies in red alone, 0.5 in both, and (0.95, 0.05) in neither, so the three samples tell
    // the squares and the background apart.
    QImage both = stack_fixture::frame();
    stack->draw(&both, nullptr);
    test_support::keepPicture(both, "stack_two_objects");
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(both, 0.2, 0.2), red));
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(both, 0.5, 0.5), blue)) << "the later item on top";
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(both, 0.95, 0.05), stack_fixture::ground));

    stack->setPosition(stack->itemId(1), 0);
    QImage swapped = stack_fixture::frame();
    stack->draw(&swapped, nullptr);
    test_support::keepPicture(swapped, "stack_two_objects_swapped");
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(swapped, 0.5, 0.5), red));

    // Disabled: not drawn. Enabled but its effect hidden: not drawn either.
    stack->setEnabled(0, false);
    // Since the swap, index 0 is the blue square and index 1 the red one. Blue is switched off
    // through its item and red directly on its effect, which covers both ways of leaving the frame
    // untouched.
    stack->effects()[1]->hide();
    QImage none = stack_fixture::frame();
    stack->draw(&none, nullptr);
    EXPECT_EQ(none, stack_fixture::frame());

    // Nothing for the user either from a disabled item.
    stack->effects()[1]->show();
    QImage preview = stack_fixture::frame();
    {
        // The inner block ends the painter before the picture is read.
        QPainter painter(&preview);
        stack->drawForUser(&painter, QRectF(0, 0, 200, 200));
    }
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(preview, 0.5, 0.5), stack_fixture::ground));
}

// A lower third fades out over its next 20 frames after it was disabled, and then stays away.
TEST_F(StackDrawing, ADisabledLowerThirdFinishesItsFadeOut)
{
    QColor const yellow(240, 220, 30);
    auto const stack = boundStack();
    stack->pushBack(addOne({"lower", "lowers", stack_fixture::lowerThird, yellow}));
    ASSERT_TRUE(stack_fixture::arrived(*stack, 1));
    // The pointer is kept because the state of this one effect is followed through the whole fade
    // in and fade out.
    auto const effect = stack->effects()[0];
    EXPECT_EQ(effect->visualState(), VisualState::Showing);
    // The fade advances with each draw and not with time, so 20 draws take the effect from Showing
    // to Shown. Every draw gets a fresh frame, so no earlier picture shows through a half
    // transparent one.
    for (int i = 0; i < 20; ++i) {
        QImage image = stack_fixture::frame();
        stack->draw(&image, nullptr);
    }
    ASSERT_EQ(effect->visualState(), VisualState::Shown);
    QImage shown = stack_fixture::frame();
    stack->draw(&shown, nullptr);
    EXPECT_TRUE(stack_fixture::near(stack_fixture::at(shown, 0.2, 0.9), yellow));

    stack->setEnabled(0, false);
    EXPECT_EQ(effect->visualState(), VisualState::Hiding);
    std::vector<int> reds;
    // Entry i is taken after draw i + 1, so reds[9] belongs to the tenth of the 20 fading frames.
    // The remaining five draws go past the end of the fade and show that nothing returns. The red
    // channel serves as the measure because the picture's red of 240 sinks to that of the
    // background.
    for (int i = 0; i < 25; ++i) {
        QImage image = stack_fixture::frame();
        stack->draw(&image, nullptr);
        if (i == 9)
            test_support::keepPicture(image, "stack_lower_third_fading");
        reds.push_back(stack_fixture::at(image, 0.2, 0.9).red());
    }
    EXPECT_EQ(effect->visualState(), VisualState::Hidden);
    EXPECT_GT(reds[0], reds[9]);
    EXPECT_GT(reds[9], stack_fixture::ground.red() + 20) << "still drawn half way through the fade";
    EXPECT_EQ(reds[24], stack_fixture::ground.red()) << "gone once hidden";
}

// A new output size reaches the enabled effects, whose areas keep their pixel proportions, and is stored with them.
TEST_F(StackDrawing, ANewFrameSizeRefitsTheEnabledEffectsAndStoresTheirSettings)
{
    auto const hashes = add({{"on", "object", stack_fixture::placed(0.1, 0.1, 0.4, 0.4)},
                             {"off", "object", stack_fixture::placed(0.5, 0.5, 0.4, 0.4)}});
    // The stack is built by hand because it needs a core that can emit the size change. The core
    // is declared first and so is destroyed after the stack that holds its address.
    test_support::NeutralCore core;
    Stack stack(&core);
    stack.initIntoSettings();
    stack.pushBack(hashes[0]);
    stack.pushBack(hashes[1]);
    ASSERT_TRUE(stack_fixture::arrived(stack, 2));
    // Must come before the size change: the second effect is the control that shows disabled
    // effects keep their area.
    stack.setEnabled(1, false);
    auto const on = stack.effects()[0];
    auto const off = stack.effects()[1];
    QRectF const offBefore = off->rect();

    emit core.frameSizeChanged(QSize(400, 200));
    // A square picture 40 % of the width wide on a frame twice as wide as high is 80 % of its height high.
    EXPECT_NEAR(on->rect().width(), 0.4, 1e-9);
    // A width of 0.4 on 400 pixels is 160 pixels; the same 160 pixels on a height of 200 are 0.8.
    EXPECT_NEAR(on->rect().height(), 0.8, 1e-9);
    EXPECT_EQ(off->rect(), offBefore) << "a disabled effect is left alone";
    QVector<int> const ids = stack.getObjectsID(QStringLiteral("effect_insts"));
    EXPECT_EQ(Stored(ids[0]).getValue(QStringLiteral("effect_config")).toByteArray(), on->saveSettings());
    // The disabled item has no stored configuration at all, so neither pushing nor disabling an
    // item writes one. The configuration found for the first item comes from the size change.
    EXPECT_FALSE(Stored(ids[1]).getValue(QStringLiteral("effect_config")).isValid());
}

// One effect failing in its draw neither stops the frame nor floods the log: the others draw, and each failing
// effect is logged once.
TEST_F(StackDrawing, AnEffectThatThrowsIsLoggedOnceAndTheOthersStillDraw)
{
    QColor const green(40, 230, 40);
    auto const source = boundStack();
    source->pushBack(addOne({"green", "object", stack_fixture::placed(0.25, 0.25, 0.5, 0.5), green}));
    ASSERT_TRUE(stack_fixture::arrived(*source, 1));
    // replaceEffects takes finished effects and not hashes, so a working one is borrowed from a
    // second stack that has already loaded it.
    auto const object = source->effects()[0];

    auto const standard = QSharedPointer<ThrowingEffect>::create(true);
    auto const other = QSharedPointer<ThrowingEffect>::create(false);
    // Replaced effects become enabled items according to their visual state; without being shown,
    // these two would not be drawn and could not fail.
    standard->show();
    other->show();
    auto const stack = boundStack();
    // The working effect stands between the two failing ones, so the first failure must not end
    // the pass over the list before the green square is drawn.
    stack->replaceEffects({standard, object, other});
    ASSERT_EQ(stack->count(), 3);

    std::vector<QImage> frames;
    auto const records = test_support::recordsLoggedBy([&] {
        for (int i = 0; i < 3; ++i) {
            frames.push_back(stack_fixture::frame());
            EXPECT_NO_THROW(stack->draw(&frames.back(), nullptr));
        }
    });
    test_support::keepPicture(frames.back(), "stack_beside_failing_effects");
    for (QImage const& image : frames)
        EXPECT_TRUE(stack_fixture::near(stack_fixture::at(image, 0.5, 0.5), green));
    EXPECT_EQ(standard->draws, 3) << "tried again every frame";
    EXPECT_EQ(other->draws, 3);

    std::vector<std::string> failures;
    for (auto const& record : records)
        if (record.module == "effects")
            failures.push_back(record.text);
    // Two effects failing in three frames make six failures, but only the first of each may be
    // logged.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find(standard->hash().toHexString().toStdString()), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("picture went away"), std::string::npos) << failures[0];
    // Only the hash is looked for here, since the thrown int carries no message.
    EXPECT_NE(failures[1].find(other->hash().toHexString().toStdString()), std::string::npos) << failures[1];
}

// Effects handed in as they are: each an item, enabled as its effect's state says, the stack stored whole.
TEST_F(StackEditing, ReplacingTheEffectsKeepsTheirStateAndStoresTheStack)
{
    auto const hashes = add({{"a"}, {"b"}});
    auto const source = boundStack();
    source->pushBack(hashes[0]);
    source->pushBack(hashes[1]);
    ASSERT_TRUE(stack_fixture::arrived(*source, 2));
    auto const effects = source->effects();
    // The list taken above shares its effects with the source stack, so disabling the item here
    // also changes the state of effects[1], which the replacement below reads.
    source->setEnabled(1, false);

    auto const stack = boundStack();
    stack->pushBack(hashes[1]);
    StackSignals recorded(*stack);
    // The old item is removed before the new ones are added. The null entry uses up neither an id
    // nor an index: the effects get ids 1 and 2 at indexes 0 and 1. Only the first is signalled as
    // enabled, because the second arrives hidden.
    stack->replaceEffects({effects[0], nullptr, effects[1]});
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("removed", 0, hashes[1]), added(1, 0, hashes[0]),
                                                         added(2, 1, hashes[1]), line("enabled", 1, 1)}));
    // This compares shared pointers, so the stack must hold the very effects it was given and not
    // new ones of the same hash.
    EXPECT_EQ(stack->effects(), effects);
    EXPECT_TRUE(stack->isEnabled(0));
    EXPECT_FALSE(stack->isEnabled(1));
    EXPECT_EQ(storedHashes(*stack), std::vector<EffectHash>({hashes[0], hashes[1]}));
    EXPECT_EQ(storedEnabled(*stack), std::vector<bool>({true, false}));
    for (int const id : stack->getObjectsID(QStringLiteral("effect_insts")))
        EXPECT_TRUE(Stored(id).getValue(QStringLiteral("effect_config")).isValid());
}

TEST_F(StackDrawing, AHiddenStackDrawsNothingAndItsVisibilityIsStoredOnChange)
{
    auto const stack = boundStack();
    stack->pushBack(addOne({"a", "object", stack_fixture::placed(0.25, 0.25, 0.5, 0.5)}));
    ASSERT_TRUE(stack_fixture::arrived(*stack, 1));
    QString const key = QStringLiteral("visible");
    EXPECT_FALSE(Stored(stack->ID()).getValue(key).isValid()) << "nothing stored before a change";

    stack->setVisible(false);
    EXPECT_FALSE(stack->isVisible());
    EXPECT_EQ(Stored(stack->ID()).getValue(key), QVariant(false));
    QImage image = stack_fixture::frame();
    stack->draw(&image, nullptr);
    EXPECT_EQ(image, stack_fixture::frame());

    // The same value again stores nothing.
    Stored(stack->ID()).deleteValue(key);
    // With the stored value deleted, even a write of the same value would bring the key back, so
    // its absence shows that nothing was written.
    stack->setVisible(false);
    EXPECT_FALSE(Stored(stack->ID()).getValue(key).isValid());

    stack->setVisible(true);
    EXPECT_EQ(Stored(stack->ID()).getValue(key), QVariant(true));
    // The picture is still an untouched frame from the hidden draw, so any difference afterwards
    // comes from this draw.
    stack->draw(&image, nullptr);
    EXPECT_NE(image, stack_fixture::frame());

    // A new stack on the stored object comes back hidden.
    stack->setVisible(false);
    // The second stack reads the stored object while the first still exists, so the flag must
    // already be written and cannot depend on the first stack being destroyed.
    Stack reloaded(nullptr);
    reloaded.load(stack->ID());
    EXPECT_FALSE(reloaded.isVisible());
}

// The stored items come back in their order with their flags; an item whose effect the catalogue lost meanwhile is
// dropped without a signal, and the next write of the list leaves it out.
TEST_F(StackPersistence, LoadingRestoresTheItemsAndDropsThoseTheCatalogueLost)
{
    auto const hashes = add({{"a"}, {"b"}, {"c"}});
    EffectHash const a = hashes[0], b = hashes[1], c = hashes[2];
    int id = -1;
    {
        // This stack has to be gone before the deletion below. A live one would remove B from its
        // list itself, and the load would find nothing to drop.
        auto const stack = boundStack();
        for (EffectHash const& hash : {a, b, c, a})
            stack->pushBack(hash);
        stack->setEnabled(2, false);
        id = stack->ID();
    }
    explorer->deleteEffect(b); // no stack is listening now

    Stack reloaded(nullptr);
    // Attached before the load, so that the signals sent while loading are caught too.
    StackSignals recorded(reloaded);
    reloaded.load(id);
    // Stored were A, B, C, A with the flags true, true, false, true. Without B this becomes A, C,
    // A with true, false, true, and the new ids run 0, 1, 2 with no gap for the lost item.
    EXPECT_EQ(stack_fixture::order(reloaded), std::vector<EffectHash>({a, c, a}));
    EXPECT_EQ(std::vector<bool>({reloaded.isEnabled(0), reloaded.isEnabled(1), reloaded.isEnabled(2)}),
              std::vector<bool>({true, false, true}));
    // New ids; the enabled ones announced, nothing added or removed.
    EXPECT_EQ(recorded.take(), std::vector<std::string>({line("enabled", 0, 1), line("enabled", 2, 1)}));
    ASSERT_TRUE(stack_fixture::arrived(reloaded, 3));
    EXPECT_EQ(reloaded.effects()[1]->visualState(), VisualState::Hidden);
    EXPECT_EQ(reloaded.effects()[0]->visualState(), VisualState::Shown);

    ASSERT_TRUE(reloaded.save(false));
    EXPECT_EQ(storedHashes(reloaded), std::vector<EffectHash>({a, c, a}));
}

// What a second start of the program finds: the parent leaves these in the environment.
QString envHex(char const* name)
{
    // The values travel as hex text. Hashes are compared in that form, while the area is turned
    // back into bytes first.
    return qEnvironmentVariable(name);
}

// Writes the four numbers in binary, so the rectangle reaches the child without the rounding of a
// decimal text. The order x, y, width, height has to match areaOf.
QByteArray areaBytes(QRectF const& rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << rect.x() << rect.y() << rect.width() << rect.height();
    return bytes;
}

// The counterpart of areaBytes, reading in the same order. Both run in the same program with the
// stream's default settings, so the formats agree. Missing bytes leave their numbers at zero.
QRectF areaOf(QByteArray const& bytes)
{
    QDataStream stream(bytes);
    double x = 0, y = 0, w = 0, h = 0;
    stream >> x >> y >> w >> h;
    return QRectF(x, y, w, h);
}

// A second process on the same settings and state databases gets the same effects, order, enable flags and the
// place the user dragged an effect to.
TEST_F(StackPersistence, ARestartRestoresEffectsOrderFlagsAndDraggedPlaces)
{
    auto const hashes = add({{"moved", "object", stack_fixture::placed(0.1, 0.1, 0.3, 0.3)},
                             {"off", "object", stack_fixture::placed(0.6, 0.6, 0.3, 0.3)},
                             {"lower", "lowers", stack_fixture::lowerThird}});
    QRectF dragged;
    {
        Stack stack(nullptr);
        // The child opens the stack under this same name, which is how it finds what is stored
        // here.
        stack.initFromRoot(QStringLiteral("stack_restart"));
        for (EffectHash const& hash : hashes)
            stack.pushBack(hash);
        ASSERT_TRUE(stack_fixture::arrived(stack, 3));
        QImage image = stack_fixture::frame();
        stack.draw(&image, nullptr);
        stack.setEnabled(1, false);

        // Dragging the first object by (0.2, 0.1) brings it to the end and moves it.
        ASSERT_TRUE(stack.mouseMoveEvent(QPointF(0.2, 0.2), {}));
        // The press at (0.2, 0.2) is inside the first object, which covers 0.1 to 0.4. Moving to
        // (0.4, 0.3) shifts it by (0.2, 0.1), so its corner goes from (0.1, 0.1) to (0.3, 0.2).
        // The drag also puts it last in the list, which is why it is read at index 2 afterwards.
        ASSERT_TRUE(stack.mouseLeftButtonPressEvent(QPointF(0.2, 0.2)));
        stack.mouseMoveEvent(QPointF(0.4, 0.3), {});
        stack.mouseLeftButtonReleaseEvent(QPointF(0.4, 0.3));
        dragged = stack.effects()[2]->rect();
        EXPECT_NEAR(dragged.x(), 0.3, 1e-9);
        EXPECT_NEAR(dragged.y(), 0.2, 1e-9);
        EXPECT_EQ(stack_fixture::order(stack), std::vector<EffectHash>({hashes[1], hashes[2], hashes[0]}));
    }
    // The parent's stack has been destroyed and stop() has run before the child starts, so the two
    // processes do not work on the stored stack at the same time.
    stop();
    // The variables name positions after the drag: the disabled object is now first, the lower
    // third second and the dragged object third.
    test_support::runChild("StackRestart", {{"VZ_STACK_FIRST", hashes[1].toHexString()},
                                            {"VZ_STACK_SECOND", hashes[2].toHexString()},
                                            {"VZ_STACK_THIRD", hashes[0].toHexString()},
                                            {"VZ_STACK_AREA", QString::fromLatin1(areaBytes(dragged).toHex())}});
}

// The DISABLED_ prefix keeps GoogleTest from running this in a normal pass, where the variables it
// compares against are not set. The restart test above starts it in a process of its own.
TEST(Child, DISABLED_StackRestart)
{
    Explorer::initialize();
    // The catalogue has to be filled before the stack loads, because loading drops items whose
    // effect the catalogue does not know. This test has no fixture, so it starts and ends the
    // explorer itself.
    ASSERT_TRUE(Explorer::instance()->waitForJobs(30000));
    {
        Stack stack(nullptr);
        stack.initFromRoot(QStringLiteral("stack_restart"));
        // Order and flags are checked before the effects arrive, as they come from the stored
        // items alone. The count is asserted, since the index checks below mean nothing with fewer
        // items.
        ASSERT_EQ(stack.count(), 3);
        EXPECT_EQ(stack.effectAt(0).toHexString(), envHex("VZ_STACK_FIRST"));
        EXPECT_EQ(stack.effectAt(1).toHexString(), envHex("VZ_STACK_SECOND"));
        EXPECT_EQ(stack.effectAt(2).toHexString(), envHex("VZ_STACK_THIRD"));
        EXPECT_FALSE(stack.isEnabled(0));
        EXPECT_TRUE(stack.isEnabled(1));
        EXPECT_TRUE(stack.isEnabled(2));
        ASSERT_TRUE(stack_fixture::arrived(stack, 3));
        QRectF const expected = areaOf(QByteArray::fromHex(envHex("VZ_STACK_AREA").toLatin1()));
        QRectF const area = stack.effects()[2]->rect();
        EXPECT_NEAR(area.x(), expected.x(), 1e-9);
        EXPECT_NEAR(area.y(), expected.y(), 1e-9);
        EXPECT_NEAR(area.width(), expected.width(), 1e-9);
        // The sample is taken at the centre of the dragged area. With the width still 0.3, that is
        // 0.3 + 0.15 = 0.45 across, outside the 0.1 to 0.4 the object covered at first, so an
        // object back at its old place would fail.
        QImage image = stack_fixture::frame();
        stack.draw(&image, nullptr);
        test_support::keepPicture(image, "stack_after_restart");
        EXPECT_TRUE(
            stack_fixture::near(stack_fixture::at(image, expected.center().x(), expected.center().y()), Qt::red));
    }
    // The inner block has ended by now, so the stack is destroyed before the catalogue it uses is
    // shut down.
    Explorer::deinitialize();
}

} // namespace stack_test
