#pragma once

// Pictures of the move-effects page for a person to look at, in both built-in themes: opened for a pack with
// nothing selected, and with three effects selected, one of them in the pack already. The 100 % and 200 % sheets
// are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/move_effects_fixture.h"

namespace move_effects_test {

class MoveEffectsPictures : public MoveEffectsTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));
            // The page takes its looks from the theme it is built in.
            openPage(autumn);
            keep(QStringLiteral("move_effects_none_selected") + suffix);
            for (EffectHash const& hash : {apple, cedar, dune})
                clickTile(hash);
            ASSERT_EQ(moveText(), QStringLiteral("Move (2)"));
            keep(QStringLiteral("move_effects_three_selected") + suffix);
            page.reset();
            settle();
        }
    }

    // Every tile in view has its picture.
    bool thumbnailsShown() const
    {
        QList<ui::tools::effects::EffectWidget*> const shown = page->findChildren<ui::tools::effects::EffectWidget*>();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](auto* tile) {
            return !tile->isVisibleTo(tile->window()) || !tile->pixmap().isNull();
        });
    }

    void keep(QString const& name)
    {
        EXPECT_TRUE(waitFor([&] { return thumbnailsShown(); })) << name.toStdString();
        for (int i = 0; i < 3; ++i)
            settle();
        test_support::keepPicture(test_support::widgetPicture(*page), name);
    }
};

} // namespace move_effects_test
