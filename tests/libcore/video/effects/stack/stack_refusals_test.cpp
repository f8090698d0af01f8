/*
 * Checks what the effect stack does with hashes it will not take: both insertion calls answer -1,
 * and neither the list nor the stored item objects gain anything. A table of three refusals runs
 * against one bound stack, with a recorder attached to its signals. The face mask is the one case
 * that is announced, by a notInserted line.
 */
#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/stack.h"

#include "tests/libcore/video/effects/stack/stack_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace stack_refusals_test {

using core::video::effects::DepedencyResolver;
using core::video::effects::EffectHash;
using stack_fixture::Spec;
using stack_fixture::StackSignals;

// Under the test's own X server, where Mesa grants OpenGL 3.3, so that a face mask lacks only the landmark model.
using StackRefusals = stack_fixture::StackTest;

TEST_F(StackRefusals, UnknownBackgroundAndUnrunnableEffectsAreNotInserted)
{
    auto const hashes = add({{"backdrop", "object", "", Qt::blue, "Backgrounds"}, {"mask", "face_modifications"}});
    EffectHash const background = hashes[0], faceMask = hashes[1];
    // Both reasons for refusal are asserted first, since a refusal for some other reason would let
    // the cases below pass without testing what they name.
    ASSERT_EQ(explorer->categoryOfEffect(background), core::video::effects::Backgrounds);
    ASSERT_EQ(explorer->dependencyResolver()->checkDependecies(faceMask), DepedencyResolver::modelMissing)
        << "OpenGL 3.3 is there, the landmark model is not";

    struct Case
    {
        char const* what;
        EffectHash hash;
        std::vector<std::string> signalLines;
    };
    std::vector<Case> const cases = {
        {"a hash the catalogue does not know", EffectHash(QByteArray(16, '\x5a')), {}},
        {"a background effect", background, {}},
        {"a face mask without the landmark model", faceMask, {"notInserted " + explorer_test::hex(faceMask)}},
    };
    auto const stack = boundStack();
    StackSignals recorded(*stack);
    for (auto const& c : cases) {
        EXPECT_EQ(stack->insert(c.hash, 0), -1) << c.what;
        EXPECT_EQ(stack->pushBack(c.hash), -1) << c.what;
        // Each hash goes through insert and then pushBack before the recorder is read, so the face
        // mask must give its line twice and the silent cases still give an empty list.
        std::vector<std::string> twice = c.signalLines;
        twice.insert(twice.end(), c.signalLines.begin(), c.signalLines.end());
        EXPECT_EQ(recorded.take(), twice) << c.what;
        EXPECT_EQ(stack->count(), 0) << c.what;
    }
    EXPECT_TRUE(stack->getObjectsID(QStringLiteral("effect_insts")).isEmpty());
}

} // namespace stack_refusals_test
