#include "libcore/settings/types/source_type.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "tests/support/test_main.h"
#include "ui/helpers/drag_and_drop.h"

#include <QApplication>
#include <QPoint>

#include <gtest/gtest.h>

// The drag distance is the widget application's.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

namespace info = core::video::source::info;
using ui::helpers::hasMediaFiles;
using ui::helpers::needStartDrag;
using ui::helpers::sourceInfoByUrls;

TEST(DragAndDrop, ADragStartsBeyondTheStartDistanceAndNeverFromANullPoint)
{
    QApplication::setStartDragDistance(10);
    struct Case
    {
        QPoint press, now;
        bool starts;
    } const cases[] = {
        {{0, 0}, {50, 50}, false}, {{50, 50}, {0, 0}, false}, {{5, 5}, {10, 10}, false},
        {{5, 5}, {10, 11}, true},  {{20, 20}, {9, 20}, true}, {{20, 20}, {10, 20}, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(needStartDrag(c.press, c.now), c.starts)
            << c.press.x() << "," << c.press.y() << " to " << c.now.x() << "," << c.now.y();
}

TEST(DragAndDrop, LocalFilesOfKnownKindsBecomeDescriptorsInTheirOrder)
{
    QList<QUrl> const urls = {
        QUrl(QStringLiteral("https://example.org/a.png")),     QUrl::fromLocalFile(QStringLiteral("/x/y/Picture.PNG")),
        QUrl::fromLocalFile(QStringLiteral("/x/y/notes.txt")), QUrl::fromLocalFile(QStringLiteral("/x/y/clip.mov")),
        QUrl::fromLocalFile(QStringLiteral("/x/y/talk.key")),  QUrl::fromLocalFile(QStringLiteral("/x/y/paper.pdf")),
    };
    auto const infos = sourceInfoByUrls(urls);
    ASSERT_EQ(infos.size(), 4u);
    ASSERT_EQ(infos[0]->type(), info::Type::Image);
    EXPECT_EQ(infos[0].staticCast<info::ImageInfo>()->file(), "/x/y/Picture.PNG");
    ASSERT_EQ(infos[1]->type(), info::Type::Movie);
    EXPECT_EQ(infos[1].staticCast<info::MovieInfo>()->file(), "/x/y/clip.mov");
    ASSERT_EQ(infos[2]->type(), info::Type::Presentation);
    EXPECT_EQ(infos[2].staticCast<info::PresentationInfo>()->path(), "/x/y/talk.key");
    EXPECT_EQ(infos[3]->type(), info::Type::Pdf);
    EXPECT_TRUE(sourceInfoByUrls({}).empty());
}

TEST(DragAndDrop, MediaFilesAreAnyLocalFileOfTheFourKinds)
{
    struct Case
    {
        QList<QUrl> urls;
        bool media;
    } const cases[] = {
        {{}, false},
        {{QUrl(QStringLiteral("https://example.org/a.mov")), QUrl::fromLocalFile(QStringLiteral("/a/b.txt"))}, false},
        {{QUrl::fromLocalFile(QStringLiteral("/a/b.txt")), QUrl::fromLocalFile(QStringLiteral("/a/b.PDF"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/a/slides.pptx"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/a/photo.jpeg"))}, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(hasMediaFiles(c.urls), c.media) << c.urls.size();
}

} // namespace
