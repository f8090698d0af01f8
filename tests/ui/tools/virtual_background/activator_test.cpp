// The activator: the order of the engine steps per candidate, the one report per attempt, the router's stop and
// the restore when no candidate is taken, first on steps that record every call and answer as a row says (the
// engine cannot be made to refuse each step at will), then on a real engine root's layer without matting weights,
// where the engine refuses the matting for real.

#include "ui/tools/virtual_background/virtual_background_activator.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/keying.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/tools/virtual_background/error_router.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace activator_test {

using core::facade::BackgroundMode;
using core::facade::VirtualBackgroundState;
using ui::tools::virtual_background::ActivateConfigs;
using ui::tools::virtual_background::IErrorRouter;
using ui::tools::virtual_background::VirtualBackgroundActivator;

// Steps that note every call and answer from a table keyed by the call ("chroma 1", "mode replace", "enable",
// ...); a call the table does not name is done.
class RecordingSteps : public ui::tools::virtual_background::IBackgroundSteps
{
public:
    VirtualBackgroundState state() const override
    {
        calls.push_back("state");
        return kept;
    }
    int setUseChromakey(bool use) override { return answer(use ? "chroma 1" : "chroma 0"); }
    int setMode(BackgroundMode mode) override
    {
        return answer(mode == BackgroundMode::Replace ? "mode replace" : "mode blur");
    }
    int enable() override { return answer("enable"); }
    int setBackgroundImageBlurred(bool blurred) override { return answer(blurred ? "blurred 1" : "blurred 0"); }

    std::map<std::string, int> answers;
    VirtualBackgroundState kept{true, false, BackgroundMode::Replace, true, QString(), true};
    mutable std::vector<std::string> calls;

private:
    int answer(std::string const& call)
    {
        calls.push_back(call);
        auto const found = answers.find(call);
        return found == answers.end() ? 0 : found->second;
    }
};

class RecordingRouter : public IErrorRouter
{
public:
    int onBlurDependenciesMissing() override
    {
        calls.push_back("blur");
        return answer;
    }
    int onReplaceDependenciesMissing() override
    {
        calls.push_back("replace");
        return answer;
    }

    int answer = 0;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;
Calls const restore{"chroma 1", "mode replace", "blurred 1"};

Calls operator+(Calls a, Calls const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ActivatorSteps, EachCandidateRunsItsStepsInOrder)
{
    struct Row
    {
        char const* name;
        ActivateConfigs candidates;
        std::map<std::string, int> answers;
        int routerAnswer;
        Calls steps;
        Calls reports;
    };
    Row const rows[] = {
        {"replace taken at once",
         {{BackgroundMode::Replace, false}},
         {},
         0,
         {"state", "chroma 0", "mode replace", "enable"},
         {}},
        {"blur taken at once leaves the chroma key alone",
         {{BackgroundMode::Blur, true}},
         {},
         0,
         {"state", "mode blur", "enable"},
         {}},
        {"two missing components: one report, for the first mode, then the restore",
         {{BackgroundMode::Blur, false}, {BackgroundMode::Replace, false}},
         {{"enable", 2}},
         0,
         Calls{"state", "mode blur", "enable", "chroma 0", "mode replace", "enable"} + restore,
         {"blur"}},
        {"a router that deals with it stops the attempt",
         {{BackgroundMode::Replace, false}, {BackgroundMode::Replace, true}},
         {{"enable", 2}},
         1,
         {"state", "chroma 0", "mode replace", "enable"},
         {"replace"}},
        {"an empty list only restores", {}, {}, 0, Calls{"state"} + restore, {}},
        {"a refused chroma-key step skips the mode and enable",
         {{BackgroundMode::Replace, false}, {BackgroundMode::Blur, false}},
         {{"chroma 0", 5}},
         0,
         {"state", "chroma 0", "mode blur", "enable"},
         {}},
        {"another refusal is not reported",
         {{BackgroundMode::Replace, true}},
         {{"mode replace", 7}},
         0,
         Calls{"state", "chroma 1", "mode replace"} + restore,
         {}},
        {"missing components at the mode step",
         {{BackgroundMode::Blur, false}, {BackgroundMode::Replace, true}},
         {{"mode blur", 2}},
         0,
         {"state", "mode blur", "chroma 1", "mode replace", "enable"},
         {"blur"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingSteps steps;
        steps.answers = row.answers;
        RecordingRouter router;
        router.answer = row.routerAnswer;
        VirtualBackgroundActivator(&steps, &router).activeOneOf(row.candidates);
        EXPECT_EQ(steps.calls, row.steps);
        EXPECT_EQ(router.calls, row.reports);
    }
}

// A new attempt is a new activator, which may report again; without a router nothing is reported and the next
// candidate is tried.
TEST(ActivatorSteps, EachAttemptReportsAtMostOnce)
{
    RecordingSteps steps;
    steps.answers = {{"enable", 2}};
    RecordingRouter router;
    ActivateConfigs const candidates{{BackgroundMode::Replace, false}, {BackgroundMode::Blur, false}};
    VirtualBackgroundActivator(&steps, &router).activeOneOf(candidates);
    VirtualBackgroundActivator(&steps, &router).activeOneOf(candidates);
    EXPECT_EQ(router.calls, Calls({"replace", "replace"}));

    VirtualBackgroundActivator alone(&steps, nullptr);
    EXPECT_FALSE(alone.tryActivate(BackgroundMode::Replace, false));
    steps.answers.clear();
    EXPECT_TRUE(alone.tryActivate(BackgroundMode::Blur, false));
}

// The router the panels own: both routes tell the user (once each here, through its dialog) and answer 0 so that the
// next candidate is tried; the message names what the keying facade says is missing.
class CountingRouter : public ui::tools::virtual_background::ErrorRouter
{
public:
    using ErrorRouter::ErrorRouter;
    std::vector<QString> shown;

protected:
    void show(QString const&, QString const& message) override { shown.push_back(message); }
};

// A real root's layer without matting weights: the engine refuses the matting; the attempt tells the user once and
// ends with the chroma key, or, when every candidate needs the matting, with the layer's settings put back.
class ActivatorOnTheEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        matting_engine_fixture::installWeights(QString());
        auto* const boxes = root.video()->boxCollection();
        int const sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
        scene = boxes->boxByID(sceneId);
        ASSERT_NE(scene, nullptr);
        while (scene->layerCount() < 1)
            ASSERT_TRUE(scene->createLayer());
        layerId = root.facades.layers().order(sceneId).value(0);
        ASSERT_NE(layerId, 0);
    }

    core::video::virtual_background::VirtualBackground& background()
    {
        return *scene->layers().at(0)->virtualBackground();
    }

    test_support::FacadedRoot root;
    core::facade::Effects& effects = root.facades.effects();
    core::video::box::IBox* scene = nullptr;
    int layerId = 0;
};

TEST_F(ActivatorOnTheEngine, MissingWeightsAreToldOnceAndTheChromaKeyTakesOver)
{
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true).done());
    CountingRouter router(&root.facades.keying());
    ui::tools::virtual_background::LayerBackgroundSteps steps(effects, layerId);
    VirtualBackgroundActivator(&steps, &router)
        .activeOneOf(
            {{BackgroundMode::Replace, false}, {BackgroundMode::Blur, false}, {BackgroundMode::Replace, true}});
    ASSERT_EQ(router.shown.size(), 1u);
    EXPECT_TRUE(router.shown.front().contains(QStringLiteral("matting_weights_256_144")));
    EXPECT_TRUE(router.shown.front().contains(QStringLiteral("matting")));
    EXPECT_TRUE(background().isEnabled());
    EXPECT_TRUE(background().isUseChromakey());
    EXPECT_EQ(background().mode(), core::video::virtual_background::Replace);
}

TEST_F(ActivatorOnTheEngine, NoCandidateTakenPutsTheSettingsBack)
{
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, true).done());
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true).done());
    CountingRouter router(&root.facades.keying());
    ui::tools::virtual_background::LayerBackgroundSteps steps(effects, layerId);
    VirtualBackgroundActivator(&steps, &router)
        .activeOneOf({{BackgroundMode::Replace, false}, {BackgroundMode::Blur, true}});
    EXPECT_EQ(router.shown.size(), 1u);
    EXPECT_FALSE(background().isEnabled());
    EXPECT_TRUE(background().isUseChromakey());
    EXPECT_EQ(background().mode(), core::video::virtual_background::Replace);
    EXPECT_TRUE(background().isBackgroundImageBlurred());
}

// A layer that went refuses every step, without a report.
TEST_F(ActivatorOnTheEngine, ALayerThatWentRefusesWithoutAReport)
{
    ASSERT_TRUE(scene->createLayer());
    int const removedId = root.facades.layers().order(scene->id()).value(1);
    ASSERT_GT(removedId, 0);
    scene->removeLayer(scene->layers().at(1));
    layerId = removedId;
    CountingRouter router(&root.facades.keying());
    ui::tools::virtual_background::LayerBackgroundSteps steps(effects, layerId);
    VirtualBackgroundActivator activator(&steps, &router);
    EXPECT_FALSE(activator.tryActivate(BackgroundMode::Replace, true));
    EXPECT_TRUE(router.shown.empty());
}

} // namespace activator_test
