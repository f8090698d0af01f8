// The dialogs that tell the user why the background cannot start: the engine report's dialog per outcome of a
// creation (also from a real initializer on damaged weights), and the switch's error route naming the missing
// weights and their folder, each shown once per call and answering 0.

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/keying.h"
#include "core/facade/layers.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/tools/virtual_background/error_dialogs_fixture.h"
#include "ui/tools/virtual_background/engine_initialization_error_shower.h"
#include "ui/tools/virtual_background/error_router.h"

#include <QDir>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace vb_error_dialogs_test {

using core::facade::MattingEngineParams;
using core::facade::MattingModel;
using core::facade::MattingOutcome;
using ui::tools::virtual_background::EngineInitializationErrorShower;

QString const unknownError = QStringLiteral("An unknown error has occurred.");

TEST_F(ErrorDialogs, EachOutcomeShowsItsDialog)
{
    struct Row
    {
        char const* name;
        MattingOutcome outcome;
        int dialogs;
    };
    Row const rows[] = {
        {"done", MattingOutcome::Done, 0},
        {"cancelled", MattingOutcome::Cancelled, 0},
        {"invalid parameters", MattingOutcome::InvalidParams, 0},
        {"unsupported here", MattingOutcome::Unsupported, 1},
        {"unusable", MattingOutcome::Failed, 1},
    };
    EngineInitializationErrorShower shower;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QString> const messages = messagesOf([&] {
            shower.onError(MattingEngineParams{true, MattingModel::Auto}, row.outcome);
        });
        ASSERT_EQ(int(messages.size()), row.dialogs);
        if (row.outcome == MattingOutcome::Failed)
            EXPECT_EQ(messages.front(), unknownError);
        if (row.outcome == MattingOutcome::Unsupported)
            EXPECT_EQ(messages.front(), EngineInitializationErrorShower::requirementsMessage());
    }
}

// The requirements name this build's weights and their folder, and link the help page; the placeholder is never
// shown.
TEST_F(ErrorDialogs, TheRequirementsLinkTheHelpPage)
{
    QString const message = EngineInitializationErrorShower::requirementsMessage();
    EXPECT_TRUE(message.contains(
        QStringLiteral("<a href=\"%1\">here</a>").arg(core::misc::urls::backgroundBlurHelpPage().toHtmlEscaped())));
    EXPECT_FALSE(message.contains(QStringLiteral("<help_url>")));
    EXPECT_TRUE(message.contains(QStringLiteral("matting_weights_256_144")));
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(core::misc::mattingWeightsFolder()).toHtmlEscaped()));
    EXPECT_FALSE(message.contains(QStringLiteral("macOS")));
}

// Nothing limits the report: two failures, two dialogs one after the other.
TEST_F(ErrorDialogs, EveryFailureIsShownAgain)
{
    EngineInitializationErrorShower shower;
    std::vector<QString> const messages = messagesOf([&] {
        shower.onError({}, MattingOutcome::Unsupported);
        shower.onError({}, MattingOutcome::Unsupported);
    });
    EXPECT_EQ(messages.size(), 2u);
}

// The switch's route: the dialog names the weights file and the folder it goes into, as the engine words it, and the
// route answers 0 so that the next candidate is tried.
TEST_F(ErrorDialogs, TheRouteNamesTheMissingWeights)
{
    matting_engine_fixture::installWeights(QString());
    test_support::FacadedRoot root;
    ui::tools::virtual_background::ErrorRouter router(&root.facades.keying());
    int answer = -1;
    std::vector<QString> const messages = messagesOf([&] { answer = router.onBlurDependenciesMissing(); });
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("matting_weights_256_144")));
    EXPECT_TRUE(messages.front().contains(QDir::toNativeSeparators(core::misc::mattingWeightsFolder())));

    ui::tools::virtual_background::ErrorRouter alone;
    EXPECT_EQ(messagesOf([&] { answer = alone.onReplaceDependenciesMissing(); }).size(), 1u);
    EXPECT_EQ(answer, 0);
}

// The outcome of a real creation: damaged weights make the engine fail with 4, which the assembly's connection
// brings to the shower queued.
TEST_F(ErrorDialogs, ADamagedWeightsFileIsReportedAsAnUnknownError)
{
    matting_engine_fixture::installWeights(QStringLiteral("damaged"));
    test_support::FacadedRoot root;
    auto* const boxes = root.video()->boxCollection();
    int const sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
    auto* const scene = boxes->boxByID(sceneId);
    ASSERT_NE(scene, nullptr);
    while (scene->layerCount() < 1)
        ASSERT_TRUE(scene->createLayer());
    int const layerId = root.facades.layers().order(sceneId).value(0);

    EngineInitializationErrorShower shower;
    ui::tools::virtual_background::connectEngineInitializationErrorShower(&shower, &root.facades.keying());
    ui::tools::virtual_background::connectEngineInitializationErrorShower(nullptr, &root.facades.keying());
    QSignalSpy finished(&root.facades.keying(), &core::facade::Keying::initializationFinished);
    core::facade::Effects& effects = root.facades.effects();
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, core::facade::BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, false).done());
    std::vector<QString> const messages = messagesOf([&] {
        ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true).done());
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }, 30000));
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(), unknownError);
}

} // namespace vb_error_dialogs_test
