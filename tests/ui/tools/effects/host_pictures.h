#pragma once

// Pictures of the effects panel in the main window for a person to look at, in both built-in themes: the panel of a
// new effect stack (only the browser, at its pack list) and with the GIF applied (its pack opened with the tile
// marked, the selected effects below), as the whole window and as the panel alone. The 100 % and 200 % sheets are
// two entries of their own.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/host_window_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/effects/effects_presenter.h"

namespace effects_host_window {

class HostPictures : public HostWindowTest
{
protected:
    HostPictures() { readCamera = false; }

    void keepAll(char const* scale)
    {
        EffectsMainWidget* const panel = openEffectsTool();
        ASSERT_NE(panel, nullptr);
        int const stack = panel->manager()->stackObjectId();
        core::facade::EffectCatalog& catalog = facades->effectCatalog();
        for (test_support::StandardThemeCase const& which : test_support::standardThemes()) {
            SCOPED_TRACE(which.name);
            application->themeManager()->load(ui::common::theme::standardThemePath(which.theme));
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));

            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] { return !panel->selectedEffectsView()->isVisibleTo(panel); }));
            QTest::qWait(300);
            keep(*panel, QStringLiteral("effects_host_empty") + suffix);

            // The GIF's pack opened, its tile marked.
            ASSERT_GE(catalog.pushBackInstance(stack, gif), 0);
            ui::tools::effects::EffectsPresenter* const browser = panel->effectsView()->presenter();
            browser->changeOpenedPack(panel->manager()->packInfoCollector()->infoFromPackID(
                catalog.effect(gif).value_or(core::facade::EffectRecord()).packId));
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
                QWidget* const tile = panel->effectsView()->grid()->itemView(
                    panel->manager()->effectItemCollector()->itemFromEffectHash(gif));
                return panel->selectedEffectsView()->isVisibleTo(panel) && tile && tile->isVisible() && isMarked(panel);
            }));
            QTest::qWait(300);
            keep(*panel, QStringLiteral("effects_host_applied") + suffix);

            ASSERT_TRUE(catalog.removeAllInstancesOf(stack, gif));
            browser->closeOpenedPack();
        }
    }

    void keep(QWidget& panel, QString const& name)
    {
        settle();
        test_support::keepPicture(test_support::widgetPicture(widget()), QStringLiteral("window_") + name);
        test_support::keepPicture(test_support::widgetPicture(panel), name);
    }
};

} // namespace effects_host_window
