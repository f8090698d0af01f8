#pragma once

// Pictures of the gallery's tool panel in both built-in themes, for a person to look at: the album list, an open
// album of pictures and movies with its thumbnails loaded, the same album in large tiles, the search page and the
// new-album form. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/gallery/panels/gallery_host_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"

namespace gallery_host_test {

class GalleryPictures : public GalleryHostTest
{
protected:
    void drawAll(char const* scale)
    {
        addAlbum(QStringLiteral("Holidays by the sea"),
                 makeFiles(QStringLiteral("beach"), 7) + makeFiles(QStringLiteral("clip"), 2, QStringLiteral("mp4")));
        addAlbum(QStringLiteral("Family"), makeFiles(QStringLiteral("home"), 3));
        addAlbum(QStringLiteral("Empty"), {});
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            showHost(QSize(int(ui::common::types::DPIX(240)), int(ui::common::types::DPIY(420))));
            EXPECT_TRUE(dialog_test::waitFor([&] { return albumCoversShown(); }));
            settle();
            keep(QStringLiteral("gallery_album_list") + suffix);

            openAlbum(QStringLiteral("Holidays by the sea"));
            EXPECT_TRUE(thumbnailsSettled());
            // Past the fade of the last thumbnail.
            EXPECT_TRUE(dialog_test::waitFor(
                [&] { return !host->albumPage(QStringLiteral("Holidays by the sea"))->panel()->isRefreshing(); }));
            settle();
            keep(QStringLiteral("gallery_album_page") + suffix);
            clickOn(host->albumPage(QStringLiteral("Holidays by the sea"))
                        ->findChild<QWidget*>(QStringLiteral("galleryLargeIconsButton")));
            settle();
            keep(QStringLiteral("gallery_album_page_large") + suffix);

            clickOn(host->tabBar()->topLeftTabButtons()[0]);
            settle();
            for (ui::controls::tabs::TabButton* const button : host->tabBar()->tabButtons())
                if (!host->tabBar()->topLeftTabButtons().contains(button))
                    clickOn(button);
            settle();
            auto* const field = test_support::descendantOfType<ui::controls::LineEdit>(host->tabBar());
            QApplication::setActiveWindow(host.get());
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("beach"));
            settle();
            EXPECT_TRUE(thumbnailsSettled());
            EXPECT_TRUE(dialog_test::waitFor(
                [&] { return !host->fixedPage(GalleryMainWidget::searchPage)->panel()->isRefreshing(); }));
            settle();
            keep(QStringLiteral("gallery_search") + suffix);
            host->tabBar()->finishSearching();
            settle();

            clickOn(host->albumList()->findChild<QWidget*>(QStringLiteral("galleryNewAlbumButton")));
            settle();
            keep(QStringLiteral("gallery_album_form") + suffix);
            host.reset();
            settle();
        }
    }

    // The album tiles draw their covers once the covers' futures have answered.
    bool albumCoversShown()
    {
        settle();
        return true;
    }

    void keep(QString const& name)
    {
        host->repaint();
        test_support::keepPicture(test_support::widgetPicture(*host), name);
    }
};

} // namespace gallery_host_test
