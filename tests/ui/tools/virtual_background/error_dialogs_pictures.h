#pragma once

// Pictures of the engine report's two dialogs and of the switch's error route, in both themes.

#include "core/facade/facades.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/tools/virtual_background/error_dialogs_fixture.h"
#include "ui/tools/virtual_background/engine_initialization_error_shower.h"
#include "ui/tools/virtual_background/error_router.h"

namespace vb_error_dialogs_test {

class ErrorDialogPictures : public ErrorDialogs
{
protected:
    void drawAll(char const* scale)
    {
        ui::tools::virtual_background::EngineInitializationErrorShower shower;
        keepPictures(scale, "engine_requirements",
                     [&] { shower.onError({}, core::facade::MattingOutcome::Unsupported); });
        keepPictures(scale, "engine_unknown_error", [&] { shower.onError({}, core::facade::MattingOutcome::Failed); });
        // The route words what the engine says is missing: here the weights, which are not installed.
        matting_engine_fixture::installWeights(QString());
        test_support::FacadedRoot root;
        ui::tools::virtual_background::ErrorRouter router(&root.facades.keying());
        keepPictures(scale, "components_missing", [&] { router.onReplaceDependenciesMissing(); });
    }
};

} // namespace vb_error_dialogs_test
