#pragma once

// Gallery tiles over a real media manager: a panel of them shown on the offscreen screen, their states in both
// themes as pictures, and the ring layout's placement.

#include "tests/libcore/media/thumbnails/thumbnail_fixture.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/pictures.h"
#include "tests/support/test_files.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/gallery/gallery_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/gallery/media_preview.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QGridLayout>
#include <QLabel>
#include <QThreadPool>

namespace gallery_test {

using ui::tools::gallery::AlbumAccessType;
using ui::tools::gallery::MediaPreview;
using ui::tools::gallery::SharedPreviewContext;
using ui::tools::gallery::SizeMode;

class PreviewFixture : public GalleryFixture
{
protected:
    void TearDown() override
    {
        panel.reset();
        context.reset();
        GalleryFixture::TearDown();
    }

    void makeContext()
    {
        makeManager();
        context = std::make_unique<SharedPreviewContext>(manager.get());
    }

    // A recording of that many seconds that ffmpeg makes.
    QString movie(QString const& name, int seconds)
    {
        QString const path = sources + QLatin1Char('/') + name;
        test_support::runProgram(test_support::ffmpegProgram(),
                                 {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                  QStringLiteral("testsrc=d=%1:s=160x120:r=10").arg(seconds), "-pix_fmt", "yuv420p",
                                  path});
        return path;
    }

    MediaPreview* fileTile(int index)
    {
        auto* const tile = new MediaPreview(context.get(), panel.get());
        tile->setIndex(index);
        return tile;
    }

    // Every state of a tile side by side, in both themes and both sizes, with the files:
    // 0 a picture, 1 a recording of 3,725 s, 2 a new picture, 3 a file that fails, 4 a held file (loading).
    void drawSheets(char const* scale)
    {
        QString const held = sources + QStringLiteral("/held.png");
        thumbnail_fixture::HeldPicture holder(held, Qt::red);
        QStringList const files{picture(QStringLiteral("Lake.png"), QColor(40, 120, 200), QSize(200, 100)),
                                movie(QStringLiteral("Talk.mp4"), 1),
                                picture(QStringLiteral("Blossom.png"), Qt::magenta),
                                sources + QStringLiteral("/Missing.png"), held};
        album(QStringLiteral("Trip"))->addMediaFiles(files.mid(0, 2));
        album(QStringLiteral("Empty"));
        // Albums are drawn from their last file; the held file is the last of "Trip", and a cover of it would wait
        // for the picture beside the queue.
        album(QStringLiteral("Holiday"))->addMediaFiles({files.at(0), files.at(2)});
        makeContext();
        manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
        manager->addMediaFiles(files.mid(2));
        ASSERT_TRUE(holder.waitForReader());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return manager->mediaInfo(0).state == MediaInfo::State::Loaded &&
                       manager->mediaInfo(1).state == MediaInfo::State::Loaded &&
                       manager->mediaInfo(2).state == MediaInfo::State::Loaded &&
                       manager->mediaInfo(3).state == MediaInfo::State::Failed;
            },
            20000));
        clock->now += 1000;
        context->updateLoadingSpinner();

        // The files first, one of them loading: the held picture keeps Qt's image readers waiting, album covers
        // included, so the albums follow once it is released.
        drawAll(scale, "files", [this] {
            for (int i = 0; i < 5; ++i)
                grid->addWidget(fileTile(i), 0, i);
        });
        holder.release();
        ASSERT_TRUE(thumbnailsSettled());
        drawAll(scale, "albums", [this] {
            int column = 0;
            for (auto const& [name, access] : {std::pair{"Holiday", AlbumAccessType::UserAlbum},
                                               std::pair{"My snapshots", AlbumAccessType::SystemAlbum},
                                               std::pair{"Empty", AlbumAccessType::UserAlbum}})
                grid->addWidget(new MediaPreview(context.get(), QString::fromLatin1(name), access, panel.get()), 0,
                                column++);
        });
    }

    // The tiles `fill` puts into the grid, in both themes and both sizes.
    void drawAll(char const* scale, char const* what, std::function<void()> const& fill)
    {
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            for (SizeMode const mode : {SizeMode::SmallIcons, SizeMode::LargeIcons}) {
                context->setSizeMode(mode);
                context->updateLoadingSpinner();
                panel = std::make_unique<QWidget>();
                panel->setAutoFillBackground(true);
                grid = new QGridLayout(panel.get());
                fill();
                showTopLevel(panel.get());
                // The album covers are made beside the queue, on the global pool.
                QThreadPool::globalInstance()->waitForDone(10000);
                settle();
                settle();
                test_support::keepPicture(test_support::widgetPicture(*panel),
                                          QStringLiteral("gallery_%1_%2_%3_%4")
                                              .arg(QLatin1String(what),
                                                   QLatin1String(mode == SizeMode::SmallIcons ? "small" : "large"),
                                                   QLatin1String(theme.name), QLatin1String(scale)));
                panel.reset();
            }
        }
    }

    void showTopLevel(QWidget* widget)
    {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        QApplication::processEvents();
    }

    void settle()
    {
        QApplication::processEvents();
        advance(2000);
        QApplication::processEvents();
    }

    std::unique_ptr<SharedPreviewContext> context;
    std::unique_ptr<QWidget> panel;
    QGridLayout* grid = nullptr;
};

} // namespace gallery_test
