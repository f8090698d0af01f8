#pragma once

// Pictures of the engine report's two dialogs, of the switch's error route and of the switch itself (off with the ring
// turning, on, off), in both themes.

#include "core/facade/facades.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/tools/virtual_background/error_dialogs_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/tools/virtual_background/enabled_view_checkbox.h"
#include "ui/tools/virtual_background/engine_initialization_error_shower.h"
#include "ui/tools/virtual_background/error_router.h"

#include <QHBoxLayout>
#include <QPalette>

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
        drawSwitch(scale);
    }

    // The switch on the panels' ground, in each of its states.
    void drawSwitch(char const* scale)
    {
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QWidget ground;
            ground.setAutoFillBackground(true);
            QPalette palette = ground.palette();
            palette.setColor(QPalette::Window, ui::common::currentTheme()->backgroundMiddle());
            ground.setPalette(palette);
            auto* const layout = new QHBoxLayout(&ground);
            auto* const view = new ui::tools::virtual_background::EnabledViewCheckbox;
            layout->addWidget(view);
            ground.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
            auto const keep = [&](char const* state) {
                advance(1000);
                QApplication::processEvents();
                test_support::keepPicture(
                    test_support::widgetPicture(ground),
                    QStringLiteral("vb_switch_%1_%2_%3")
                        .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            keep("off_loading");
            view->changeEnabled(true);
            view->changeLoadingVisible(false);
            keep("on");
            view->changeEnabled(false);
            keep("off");
        }
    }
};

} // namespace vb_error_dialogs_test
