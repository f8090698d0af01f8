#pragma once

// The gallery's tool panel shown for real over the interface's application object, with a main window on the
// offscreen screen to show its dialogs over, on an engine gallery of the test's own: albums stored in the test's
// private settings, over small picture files written per test. At 72 DPI a design point is a pixel.

#include "core/facade/gallery.h"
#include "libcore/video/gallery/explorer.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/tools/gallery/album.h"
#include "ui/tools/gallery/file_preview_panel.h"
#include "ui/tools/gallery/gallery_tab_bar.h"
#include "ui/tools/gallery/media_manager.h"
#include "ui/tools/gallery/media_preview.h"
#include "ui/tools/gallery/media_preview_list.h"
#include "ui/tools/gallery_main_widget.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace gallery_host_test {

using ui::tools::GalleryMainWidget;
using ui::tools::gallery::Album;
using ui::tools::gallery::FilePreviewPanel;
using ui::tools::gallery::MediaManager;
using ui::tools::gallery::MediaPreview;

// A click as the user makes it: the buttons check that the pointer is over them when the button comes up.
inline void clickOn(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::sendPostedEvents();
}

class GalleryHostTest : public dialog_kit::DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        // Each test starts from an empty gallery: the albums live in the default settings of the test's home.
        QSettings().clear();
        ASSERT_TRUE(folder.isValid());
        explorer = std::make_unique<core::video::gallery::Explorer>();
        gallery = std::make_unique<core::facade::Gallery>(*explorer);
    }

    void TearDown() override
    {
        host.reset();
        gallery.reset();
        explorer.reset();
        QSettings().clear();
        DialogKitTest::TearDown();
    }

    // Pictures of 16 by 12 pixels named "<stem><n>.png", in hues that tell them apart; or empty files of any other
    // suffix (a movie that cannot be read, a text file).
    QStringList makeFiles(QString const& stem, int count, QString const& suffix = QStringLiteral("png"))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QString const path = folder.filePath(QStringLiteral("%1%2.%3").arg(stem).arg(i).arg(suffix));
            if (suffix == QLatin1String("png")) {
                QImage image(16, 12, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
                EXPECT_TRUE(image.save(path));
            } else {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
            paths.push_back(path);
        }
        return paths;
    }

    void addAlbum(QString const& name, QStringList const& files)
    {
        ASSERT_TRUE(gallery->addAlbum(name));
        if (!files.isEmpty())
            gallery->addMediaFiles(name, files);
    }

    void showHost(QSize const& size = QSize(320, 560))
    {
        host = std::make_unique<GalleryMainWidget>(gallery.get());
        host->resize(size);
        host->move(40, 40);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle();
    }

    // Queued slots run, page slides and other animations end, and what was deleted later is gone.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            advance(1000);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Until the manager has no thumbnail under way, at most ten seconds; the loader answers from its own thread.
    bool thumbnailsSettled()
    {
        return dialog_test::waitFor([&] { return !host->mediaManager()->hasLoading(); });
    }

    MediaPreview* albumTile(QString const& name) const
    {
        for (MediaPreview* const tile : host->albumList()->previews())
            if (tile->albumName() == name)
                return tile;
        return nullptr;
    }

    void openAlbum(QString const& name)
    {
        clickOn(albumTile(name));
        settle();
    }

    // Opens the album from the list and waits for its thumbnails; its page, or null.
    Album* openWithThumbnails(QString const& name)
    {
        openAlbum(name);
        Album* const page = host->albumPage(name);
        EXPECT_TRUE(thumbnailsSettled());
        settle();
        return page;
    }

    // The shown tile of the page that shows the file at that index; null when none does.
    static MediaPreview* tileShowing(Album* page, int index)
    {
        for (MediaPreview* const tile : page->panel()->previews())
            if (tile->isVisible() && tile->getIndex() == index)
                return tile;
        return nullptr;
    }

    static ui::containers::scrolling::ScrollArea* scrollOf(Album* page)
    {
        return page->findChild<ui::containers::scrolling::ScrollArea*>();
    }

    QTemporaryDir folder;
    std::unique_ptr<core::video::gallery::Explorer> explorer;
    std::unique_ptr<core::facade::Gallery> gallery;
    std::unique_ptr<GalleryMainWidget> host;
};

} // namespace gallery_host_test
