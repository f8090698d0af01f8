/*
 * Decides when a mouse move counts as a drag and which dropped URLs count as media. Both URL
 * functions want a local file with a known extension in upper or lower case: one turns the matches
 * into choices, the other only tells whether there is a match. The drag test sets an
 * application-wide start distance, so main creates a QApplication before the tests run.
 */
#include "libcore/settings/types/source_type.h"
#include "tests/support/test_main.h"
#include "ui/helpers/drag_and_drop.h"

#include <QApplication>
#include <QPoint>

#include <iterator>

#include <gtest/gtest.h>

// The drag distance is the widget application's.
VZ_TEST_MAIN(widgets_application)
{
    // Built before InitGoogleTest() so that Qt takes its own options out of argc and argv first,
    // and kept alive until the tests have run.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

namespace info = core::video::source::info;
using ui::helpers::hasMediaFiles;
using ui::helpers::needStartDrag;
using ui::helpers::sourceChoicesByUrls;

TEST(DragAndDrop, ADragStartsBeyondTheStartDistanceAndNeverFromANullPoint)
{
    // Fixed here because the default distance depends on the platform.
    QApplication::setStartDragDistance(10);
    struct Case
    {
        // The distance is the sum of both axes: (5,5) to (10,10) is 10 and does not start a drag,
        // (10,11) is 11 and does. (0,0) is Qt's null point, so a move of 100 from or to it starts
        // nothing.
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

// The payload names each file by its kind and its path, whatever its case; what is no local file of a kind the
// program plays never reaches a layer.
TEST(DragAndDrop, LocalFilesOfKnownKindsBecomeChoicesOfKindAndPathInTheirOrder)
{
    // The first URL has a known extension but is not local, and the text file and the name without
    // extension are local but of no known kind, so four of the seven remain.
    QList<QUrl> const urls = {
        QUrl(QStringLiteral("https://example.org/a.png")),     QUrl::fromLocalFile(QStringLiteral("/x/y/Picture.PNG")),
        QUrl::fromLocalFile(QStringLiteral("/x/y/notes.txt")), QUrl::fromLocalFile(QStringLiteral("/x/y/clip.mov")),
        QUrl::fromLocalFile(QStringLiteral("/x/y/talk.key")),  QUrl::fromLocalFile(QStringLiteral("/x/y/paper.pdf")),
        QUrl::fromLocalFile(QStringLiteral("/x/y/noext")),
    };
    QList<core::facade::SourceChoice> const choices = sourceChoicesByUrls(urls);
    struct Expected
    {
        info::Type kind;
        char const* path;
    } const expected[] = {
        {info::Type::Image, "/x/y/Picture.PNG"},
        {info::Type::Movie, "/x/y/clip.mov"},
        {info::Type::Presentation, "/x/y/talk.key"},
        {info::Type::Pdf, "/x/y/paper.pdf"},
    };
    // An assertion, because the loop below indexes expected by the size of choices.
    ASSERT_EQ(choices.size(), int(std::size(expected)));
    for (int i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].kind, expected[i].kind) << expected[i].path;
        EXPECT_EQ(choices[i].id, QString::fromLatin1(expected[i].path));
    }
    EXPECT_TRUE(sourceChoicesByUrls({}).isEmpty());
}

TEST(DragAndDrop, MediaFilesAreAnyLocalFileOfTheFourKinds)
{
    struct Case
    {
        // In the second case one URL has the extension and the other is local, but neither is
        // both. In the third a single match beside a text file is enough.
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
