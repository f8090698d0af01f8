#pragma once

// Pictures of the templates page in both built-in themes, for a person to look at: empty, with the shipped templates
// and a long filter row, and with a template selected. The 100 % and 200 % sheets are two programs.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/templates/templates_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/main/templates_widget.h"
#include "ui/tools/templates/group_widgets.h"
#include "ui/tools/templates/template_widget.h"
#include "ui/tools/templates/templates_filter_control.h"
#include "ui/tools/templates/templates_view.h"

#include <QTest>

namespace templates_test {

class TemplatesPictures : public TemplatesFixture
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            {
                QDir(templatesFolder()).removeRecursively();
                ui::main::TemplatesWidget page(core(), application.get());
                show(page);
                keep(page, QStringLiteral("templates_empty") + suffix);
            }
            restartEngine();
            placeTemplate(stage, QStringLiteral("Studio/Blue Stage.vzbox"));
            placeTemplate(card, QStringLiteral("Studio/Corner Card with a name too long for its tile.vzbox"));
            placeTemplate(card, QStringLiteral("Talk/Corner Card.vzbox"));
            for (char const* group : {"Interviews", "Lessons", "Podcasts", "Gaming"})
                placeTemplate(stage, QStringLiteral("%1/Blue Stage.vzbox").arg(QLatin1String(group)));
            {
                ui::main::TemplatesWidget page(core(), application.get());
                show(page);
                keep(page, QStringLiteral("templates_groups") + suffix);
                // The group with the long name alone, its first template selected.
                emit page.view()->filterControl()->filterTriggered(QStringLiteral("Studio"));
                finishAnimations();
                settle(300);
                ASSERT_EQ(page.view()->groupList()->groups().size(), 1);
                auto* const tile = page.view()->groupList()->groups()[0]->tiles().value(0);
                ASSERT_NE(tile, nullptr);
                test_support::pointerClick(tile->thumbnail());
                finishAnimations();
                keep(page, QStringLiteral("templates_selected") + suffix);
            }
            restartEngine();
        }
    }

    // A new engine root, whose templates manager looks again.
    void restartEngine()
    {
        TearDown();
        SetUp();
    }

    void show(ui::main::TemplatesWidget& page)
    {
        page.resize(int(ui::common::types::DPIX(320)), int(ui::common::types::DPIY(640)));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The pointer over the title, where it rings no tile.
        test_support::moveCursorTo(&page, QPoint(page.width() - 4, 4));
        discover();
        finishAnimations();
    }

    void keep(QWidget& page, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(page), name);
    }
};

} // namespace templates_test
