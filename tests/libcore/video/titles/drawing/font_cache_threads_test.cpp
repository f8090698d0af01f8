#include "libcore/video/titles/animation_none_painter.h"

#include "tests/support/test_main.h"

#include <QFont>
#include <QImage>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace font_cache_threads_test {

using core::video::lower_third::AnimationNonePainter;
using core::video::lower_third::binarySearch;
using core::video::lower_third::hasFontCache;
using core::video::lower_third::insertSubtitleFontCache;
using core::video::lower_third::insertTitleFontCache;
using core::video::lower_third::MetaInfo;
using core::video::lower_third::RectPosition;

// Painters of several boxes and the thumbnail code share the cache: each thread here draws titles of its own and of
// the others, fits fonts and stores them, while the others read.
TEST(TitleFontCacheThreads, PaintersOnSeveralThreadsShareTheCache)
{
    QByteArray const background = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\">"
                                  "<rect width=\"400\" height=\"100\" fill=\"#203040\"/></svg>";
    // The program measures its fonts on the user-interface thread before any painter runs; the font libraries
    // (fontconfig, HarfBuzz) set up their process-wide tables lazily on that first use, with atomics that
    // ThreadSanitizer cannot see in the uninstrumented system libraries.
    {
        QImage warmUp(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (QString const& family : {QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")}) {
            QFont fitted;
            binarySearch(&warmUp, QFont(family), QStringLiteral("Warm up"), 20.0, fitted);
        }
    }
    constexpr int threadCount = 4;
    constexpr int rounds = 12;
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> drawnTitles{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            auto const renderer = std::make_shared<QSvgRenderer>(background);
            QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
            for (int round = 0; round < rounds; ++round) {
                // Shared titles every thread draws, and one of this thread alone.
                MetaInfo title;
                title.vzlt2Path = QStringLiteral("/titles/threads.vzlt2");
                title.rectPosition = {0.1, 0.9, 0.8, 0.2};
                title.title.rectPosition = {0.05, 0.9, 0.9, 0.5};
                title.title.font = QFont(QStringLiteral("Roboto"));
                title.title.textColor = Qt::white;
                title.title.text = round % 2 ? QStringLiteral("Shared %1").arg(round % 3)
                                             : QStringLiteral("Thread %1 round %2").arg(index).arg(round);
                title.subtitle = title.title;
                title.subtitle.rectPosition = {0.05, 1.0, 0.9, 0.3};
                title.showSubtitle = true;
                // A thumbnail stores the shared title's font with no measured width, which the next drawing adds:
                // the block is 0.5 of the 96 pixels high that 0.8 of 480 makes at aspect 4.
                if (index % 2 && round % 2) {
                    QFont thumbnailFont;
                    if (binarySearch(&image, title.title.font, title.title.text, 48.0, thumbnailFont))
                        insertSubtitleFontCache(title.title.font, title.title.text, 48.0, thumbnailFont);
                }
                image.fill(Qt::transparent);
                RectPosition rect;
                float titlePosition = 0, subtitlePosition = 0;
                bool titleScrolling = false, titleBefore = false, subtitleScrolling = false, subtitleBefore = false;
                AnimationNonePainter::drawLowerThirdOnImage(&image, title, renderer, 0.0, Qt::ZAxis, index % 2, rect,
                                                            true, true, titlePosition, titleScrolling, titleBefore,
                                                            subtitlePosition, subtitleScrolling, subtitleBefore);
                ++drawnTitles;

                // Fitting and storing by hand, as the thumbnails do, checking the answers of the stores.
                QFont const font(QStringLiteral("DejaVu Sans"));
                QString const text = QStringLiteral("Thumbnail %1 %2").arg(index).arg(round);
                double const height = 20.0 + round;
                QFont fitted;
                if (binarySearch(&image, font, text, height, fitted)) {
                    if (round % 2)
                        insertTitleFontCache(font, text, height, fitted);
                    else
                        insertSubtitleFontCache(font, text, height, fitted);
                    QFont found;
                    if (!hasFontCache(font, text, height, found) || found.pointSizeF() != fitted.pointSizeF())
                        ++wrongAnswers;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(drawnTitles.load(), threadCount * rounds);
}

} // namespace font_cache_threads_test
