#pragma once

// Pictures of the move-effects page for a person to look at, in both built-in themes: opened for a pack with
// nothing selected, and with three effects selected, one of them in the pack already; and the source list box
// open, the destination's pack shown disabled in it. The 100 % and 200 % sheets
// are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/move_effects_fixture.h"
#include "ui/controls/combo_box/combo_box_view.h"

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
            ASSERT_TRUE(catalog().setPackPinned(winter, true));
            settle();
            ui::controls::ComboBox* const box = page->packList(source);
            box->showPopup();
            ASSERT_TRUE(waitFor([&] { return box->isPopupVisible(); }));
            for (int i = 0; i < 3; ++i)
                settle();
            auto* const list = box->findChild<ui::controls::ComboBoxView*>();
            ASSERT_NE(list, nullptr);
            test_support::keepPicture(test_support::widgetPicture(*list->window()),
                                      QStringLiteral("move_effects_source_list") + suffix);
            box->hidePopup();
            ASSERT_TRUE(catalog().setPackPinned(winter, false));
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
