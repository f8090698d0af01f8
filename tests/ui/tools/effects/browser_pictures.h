/*
 * Fills the catalogue with a fixed set of packs and effects, opens one browser over a stack and
 * leads it through seven views for each theme, keeping a picture of each. Every view is left again
 * before the next is entered, because the next one, and the next theme, start from the pack list.
 * The waits hold a picture back until the expected entries, and where there are tiles their
 * thumbnails, have arrived. Packs and effects are left for BrowserTest::TearDown to remove.
 */
#pragma once

// Pictures of the effects browser for a person to look at, in both built-in themes: the pack list, a pack's grid,
// a search's results, the not-found page, the favourites, and a pack from the store with its store entry and
// "Download All", idle and downloading. The 100 % and 200 % sheets are two entries of the
// folder's program.

#include "tests/core/facade/effect_pack_server.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/browser_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/effects/effect_widget.h"

namespace effects_browser {

class EffectsBrowserPictures : public BrowserTest
{
protected:
    // scale only goes into the picture names; the size of the browser follows the DPI through _dpx
    // and _dpy.
    void drawAll(char const* scale)
    {
        int const pack = createPack(QStringLiteral("Summer"));
        createPack(QStringLiteral("Winter Collection"));
        EffectHash const sun = addPicture(QStringLiteral("Sunset Glow"), pack, QColor(230, 120, 40));
        addPicture(QStringLiteral("Sea Breeze"), pack, QColor(40, 120, 220));
        addPicture(QStringLiteral("Sand Dunes With A Rather Long Name"), pack, QColor(220, 200, 120));
        EffectHash const leaf = addPicture(QStringLiteral("Summer Leaves"), -1, QColor(40, 170, 80));
        // Favourites that were there before would appear under the filter too, and the wait below
        // for exactly two entries would never end well.
        for (core::facade::EffectRecord const& record : catalog().effects())
            if (record.favourite)
                catalog().setFavourite(record.hash, false);
        catalog().setFavourite(sun, true);
        catalog().setFavourite(leaf, true);
        ASSERT_TRUE(catalog().setPackPinned(pack, true));
        // Nothing is downloaded: the entries are only drawn.
        int const storePack = effect_pack_server::knownPack(
            *facades, std::filesystem::path(dir.path().toStdString()), "From The Store",
            effect_pack_server::nextForeignId(), "https://store.invalid/pack.zip", true, "https://store.invalid/pack");
        ASSERT_GE(storePack, 0);
        madePacks << storePack;
        int const stack = addStackObject();
        ASSERT_GE(catalog().pushBackInstance(stack, sun), 0);
        settle();
        openBrowser(stack, QSize(int(320_dpx), int(420_dpy)));
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            // The theme comes first, then the scale: a theme named "dark" at "200" gives
            // effects_browser_packs_dark_200.
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));

            keep(QStringLiteral("effects_browser_packs") + suffix);

            presenter()->changeOpenedPack(packNamed(QStringLiteral("Summer")));
            // Three are the pictures imported into Summer; Summer Leaves was added to no pack and
            // does not count.
            ASSERT_TRUE(waitFor([&] { return shownItemNames().size() == 3 && thumbnailsShown(); }));
            keep(QStringLiteral("effects_browser_pack") + suffix);
            presenter()->closeOpenedPack();
            settle();

            presenter()->beginSearch();
            search(QStringLiteral("summer"));
            // Waits for one name rather than a number, as other effects in the catalogue may match
            // "summer" as well.
            ASSERT_TRUE(waitFor([&] { return shownItemNames().contains(QStringLiteral("Summer Leaves")); }));
            ASSERT_TRUE(waitFor([&] { return thumbnailsShown(); }));
            keep(QStringLiteral("effects_browser_search") + suffix);

            search(QStringLiteral("Nothing Here"));
            ASSERT_TRUE(waitFor([&] { return view->isNotFoundPageShown(); }));
            keep(QStringLiteral("effects_browser_not_found") + suffix);
            presenter()->endSearch();
            settle();

            presenter()->toggleFavouriteFilter();
            // The two are sun and leaf, the only favourites left after the loop above.
            ASSERT_TRUE(waitFor([&] { return shownItemNames().size() == 2 && thumbnailsShown(); }));
            keep(QStringLiteral("effects_browser_favourites") + suffix);
            presenter()->toggleFavouriteFilter();
            settle();

            presenter()->changeOpenedPack(packNamed(QStringLiteral("From The Store")));
            // Three again, but made up differently: the pack's single effect, its store entry and
            // its download entry.
            ASSERT_TRUE(waitFor([&] { return shownItemNames().size() == 3 && thumbnailsShown(); }));
            keep(QStringLiteral("effects_browser_store_pack") + suffix);
            std::shared_ptr<ui::tools::effects::DownloadInfo> const download =
                presenter()->downloadItem()->downloadInfo();
            // Sets the state by hand, with no request made: 2 of 5 draws the ring at 0.4. The
            // progress is in place before the download is marked as running.
            download->setProgress(2, 5);
            download->setDownloading(true);
            keep(QStringLiteral("effects_browser_pack_downloading") + suffix);
            // Leaving the pack makes the entry let go of its download, so the next theme finds it
            // idle again for the store pack picture.
            presenter()->closeOpenedPack();
            settle();
        }
        closeBrowser();
        catalog().setFavourite(sun, false);
        catalog().setFavourite(leaf, false);
    }

    // Every tile in view has its picture.
    bool thumbnailsShown() const
    {
        // No tiles at all counts as not ready, so a grid that is still empty cannot end a wait.
        // Hidden tiles are passed over, as they do not appear in the picture.
        QList<ui::tools::effects::EffectWidget*> const shown = view->findChildren<ui::tools::effects::EffectWidget*>();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](auto* tile) {
            return !tile->isVisible() || !tile->pixmap().isNull();
        });
    }

    // The text in the field, as typed: the field reports typing only.
    void search(QString const& text)
    {
        view->topBar()->searchField()->setText(text);
        // Without this call the picture would show the words in the field above a grid that had
        // not been searched.
        presenter()->changeSearchText(text);
    }

    void keep(QString const& name)
    {
        // Several rounds, since events handled in one can post others that change the picture.
        for (int i = 0; i < 3; ++i)
            settle();
        test_support::keepPicture(test_support::widgetPicture(*view), name);
    }
};

} // namespace effects_browser
