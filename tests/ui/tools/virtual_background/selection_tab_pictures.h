#pragma once

// Pictures of the background selection tab for a person to look at, in both built-in themes: the images page (with
// the header row and its back button), the videos page, a search, the favourites filter (also under the pointer), and a
// picked background framed as selected. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/ui/tools/virtual_background/selection_tab_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"
#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"

namespace vb_selection_tab {

class SelectionTabPictures : public SelectionTabTest
{
protected:
    void drawAll(char const* scale)
    {
        layOutLibrary();
        startRoot();
        keyByColour(layerIds.at(0));
        facades().backgrounds().addFavourite(QStringLiteral("a10"));
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settleTab();
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            make({true, true, false});
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return thumbnailsLoaded(); }, 10000));
            keep("vb_selection_tab_images" + suffix);

            click("backgroundSelectionVideos");
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return thumbnailsLoaded(); }, 10000));
            keep("vb_selection_tab_videos" + suffix);
            click("backgroundSelectionImages");

            click("backgroundSelectionSearch");
            search(QStringLiteral("image"));
            keep("vb_selection_tab_search" + suffix);
            click("backgroundSelectionSearchClear");

            click("backgroundSelectionFavourites");
            keep("vb_selection_tab_favourites" + suffix);
            test_support::moveCursorTo(button("backgroundSelectionFavourites"));
            keep("vb_selection_tab_favourites_hover" + suffix);
            test_support::moveCursorAway();
            click("backgroundSelectionFavourites");

            ASSERT_TRUE(facades()
                            .effects()
                            .setVirtualBackgroundMode(layerIds.at(0), core::facade::BackgroundMode::Replace)
                            .done());
            ASSERT_TRUE(facades()
                            .effects()
                            .setVirtualBackgroundImage(layerIds.at(0), builtInFolder() + "/Image2__a2.png")
                            .done());
            settleTab();
            keep("vb_selection_tab_selected" + suffix);
            tab.reset();
            settleTab();
        }
    }

    // Every shown background has its picture (an offered one shows its name alone until its picture came).
    bool thumbnailsLoaded() const
    {
        for (ListView* const view : {imageView(), videoView()}) {
            if (view->isHidden())
                continue;
            for (int i = 0; i < view->count(); ++i) {
                auto const presenter = view->itemView(i)->presenter();
                if (!presenter || !presenter->item() || presenter->item()->thumbnail().isNull())
                    return false;
            }
        }
        return true;
    }

    // On the panel's ground, as the panel shows it.
    void keep(QString const& name)
    {
        QPalette palette = tab->palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        tab->setPalette(palette);
        tab->setAutoFillBackground(true);
        settleTab();
        tab->adjustSize();
        settleTab();
        test_support::keepWidgetPicture(*tab, name);
    }
};

} // namespace vb_selection_tab
