/*
 * Tests a pdfium Document directly, without a Client around it: the page layout, the errors on
 * opening, and the frames its render thread makes. Rendering tests follow one path: start the
 * thread, set a view, then poll the sample until a frame of the view's size appears. Views that
 * must be told apart get different sizes for that reason. Documents built on the same lock stand
 * for those of one factory. Page pixels are compared with what pdftoppm draws, and timing is
 * judged against a page that is slow to draw, measured first on the same machine.
 */
#include "libcore/video/pdf/notifier.h"
#include "libcore/video/pdf/pdfium/document.h"

#include "platform/pdf/document.h"
#include "tests/libcore/video/pdf/pdf_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

using core::video::pdf::IDocument;
using core::video::pdf::Rotation;
using core::video::pdf::pdfium::Document;
using pdf_test::Fixtures;
using pdf_test::PdfCore;

namespace {

// Equal to a default QRect, with width and height 0. It is the answer for a page that does not
// exist or cannot be laid out.
QRect const kNull(0, 0, 0, 0);

// Shared ownership lets several documents hold one mutex, whichever of them goes last.
std::shared_ptr<std::mutex> newLock()
{
    return std::make_shared<std::mutex>();
}

TEST(PdfDocumentLayout, TwoA4PagesAtScaleOneAndTurned)
{
    Fixtures fixtures;
    PdfCore core;
    Document document(&core, fixtures.twoA4(), newLock());
    ASSERT_EQ(document.state(), IDocument::Open);
    EXPECT_EQ(document.error(), IDocument::NoError);
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(document.pageSpacing(), 20);
    EXPECT_DOUBLE_EQ(document.scaleFactor(), 1.0);
    EXPECT_EQ(document.rotation(), core::video::pdf::Upright);

    // A QRect made from two points includes both, so this is 595 x 842 pixels below 20 rows of
    // spacing. The next page starts at 861 + 1 + 20 = 882, and there is no spacing after the last
    // one: 2 * 20 + 2 * 842 = 1724.
    EXPECT_EQ(document.pageRect(0), QRect(QPoint(0, 20), QPoint(594, 861)));
    EXPECT_EQ(document.pageRect(1), QRect(QPoint(0, 882), QPoint(594, 1723)));
    EXPECT_EQ(document.documentHeight(), 1724);
    EXPECT_EQ(document.pageRect(-1), kNull);
    EXPECT_EQ(document.pageRect(2), kNull);

    document.setRotation(core::video::pdf::Clockwise);
    // Sideways, width and height change places, and the second page starts at 20 + 595 + 20 = 635.
    EXPECT_EQ(document.pageRect(0), QRect(QPoint(0, 20), QSize(842, 595)));
    EXPECT_EQ(document.pageRect(1).top(), 635);
    EXPECT_EQ(document.documentHeight(), 1230);
    document.setRotation(core::video::pdf::UpsideDown);
    EXPECT_EQ(document.documentHeight(), 1724);
    // A value outside the four rotations gives an empty layout, and the document recovers with the
    // next valid one.
    document.setRotation(Rotation(7));
    EXPECT_EQ(document.documentHeight(), 0);
    EXPECT_EQ(document.pageRect(0), kNull);

    document.setRotation(core::video::pdf::Upright);
    document.setScaleFactor(1.5);
    // Sizes are rounded up to whole pixels: 595 * 1.5 = 892.5 becomes 893.
    EXPECT_EQ(document.pageRect(0), QRect(QPoint(0, 30), QSize(893, 1263)));
    EXPECT_EQ(document.pageRect(1).top(), 30 + 1263 + 30);
    EXPECT_EQ(document.documentHeight(), 2 * 30 + 2 * 1263);
}

// The height is the row below the last page's rect, whatever the scale and however the pages differ.
TEST(PdfDocumentLayout, HeightMeetsTheLastPageForMixedPagesAtAnyScale)
{
    Fixtures fixtures;
    PdfCore core;
    Document document(&core,
                      fixtures.pdf("mixed.pdf", {test_support::a4PortraitPoints, test_support::a4LandscapePoints,
                                                 test_support::a4PortraitPoints, QSizeF(300.5, 200.25)}),
                      newLock());
    ASSERT_EQ(document.pageCount(), 4);
    for (double scale : {0.3, 0.7, 1.0, 1.5676, 2.3333, 4.0, 6.0}) {
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " rotation " << turn);
            document.setScaleFactor(scale);
            document.setRotation(Rotation(turn));
            // Each gap and each page is rounded on its own, and the height must be the sum of the
            // rounded parts. At scale 0.3 the first three pages take 253, 179 and 253 rows, 685
            // together, while their exact heights add up to only 683.7. A height rounded once at
            // the end would cut off the last page.
            int const spacing = int(std::ceil(20 * scale));
            int top = 0;
            for (int i = 0; i < 4; ++i) {
                QRect const rect = document.pageRect(i);
                EXPECT_EQ(rect.top(), top + spacing);
                EXPECT_EQ(rect.left(), 0);
                // The bottom of a QRect is its last row, so the next gap starts one below it.
                top = rect.bottom() + 1;
            }
            EXPECT_EQ(document.documentHeight(), top);
        }
    }
}

TEST(PdfDocumentOpening, BadFilesGiveStateOneAndTheirErrorWithALogLine)
{
    Fixtures fixtures;
    QString const good = fixtures.twoA4();
    ASSERT_TRUE(test_support::writeLockedCopy(good, fixtures.file("locked.pdf")));
    {
        QFile text(fixtures.file("text.pdf"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("no PDF here\n");
    }
    struct Case
    {
        QString path;
        int error;
        char const* line;
    } const cases[] = {
        {fixtures.file("missing.pdf"), 2, "Failed to load PDF document. File not found or could not be opened"},
        {fixtures.file("text.pdf"), 3, "Failed to load PDF document. File not in PDF format or corrupted"},
        {fixtures.file("locked.pdf"), 4, "Failed to load PDF document. Password required or incorrect password"},
    };
    PdfCore core;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::unique_ptr<Document> document;
        // The document is built inside the call because the message is logged while it opens. The
        // pointer lives outside, so the failed document can be examined afterwards.
        auto const records =
            test_support::recordsLoggedBy([&] { document = std::make_unique<Document>(&core, c.path, newLock()); });
        EXPECT_EQ(document->state(), IDocument::Failed);
        EXPECT_EQ(document->error(), c.error);
        EXPECT_EQ(document->pageCount(), 0);
        EXPECT_EQ(document->pageRect(0), kNull);
        EXPECT_EQ(document->documentHeight(), 0);
        // Opening may log other lines too, so the expected one is searched for by its text and
        // module.
        bool found = false;
        for (auto const& record : records)
            found = found || (record.text == c.line && record.module == "media");
        EXPECT_TRUE(found) << "no log line \"" << c.line << "\"";
        // A failed document never starts its thread, and a frame never comes.
        document->startRender();
        document->setViewRect(QRect(0, 0, 100, 100));
        document->stopRender();
        EXPECT_FALSE(document->sample());
    }
}

// How long poppler takes to draw the whole first page of the file at the scale, on this machine and alone.
qint64 drawingTimeMs(QString const& path, double scale)
{
    // Uses the platform layer directly, with no render thread and no shared lock, so the time
    // contains nothing but the drawing. A file that does not open or draw gives 0, which the
    // callers' minimum of 300 ms turns into a test failure.
    auto const alone = platform::pdf::Document::open(path);
    if (!alone)
        return 0;
    QElapsedTimer clock;
    clock.start();
    if (alone->renderPage(0, scale, 0).isNull())
        return 0;
    return clock.elapsed();
}

// The measurement and the documents under test must use the same scale, or the measured time would
// say nothing about their frames.
constexpr double kSlowScale = 2.0;

// Documents of one factory never wait for one another: while one draws a page that takes poppler long, a long
// document opens, is measured and closes, and another document renders a frame, each in a small part of that time.
TEST(PdfDocumentsApart, OpeningClosingAndRenderingGoOnWhileAnotherDocumentDrawsALongPage)
{
    Fixtures fixtures;
    QString const slowPath = fixtures.slow();
    QString const longPath = fixtures.pages(300);
    ASSERT_FALSE(slowPath.isEmpty());
    ASSERT_FALSE(longPath.isEmpty());
    qint64 const slowMs = drawingTimeMs(slowPath, kSlowScale);
    ASSERT_GE(slowMs, 300) << "the slow page is drawn too fast here to tell a wait from the work itself";

    PdfCore core;
    auto const lock = newLock();
    Document slow(&core, slowPath, lock);
    Document light(&core, fixtures.twoA4(), lock);
    slow.setScaleFactor(kSlowScale);
    slow.startRender();
    light.startRender();
    QSize const page = slow.pageRect(0).size();
    int shift = 0;
    // The time the work takes from well inside the drawing of a new frame of the slow page; the frame is waited
    // for afterwards, so that the next work meets a drawing of its own.
    auto const whileTheSlowPageIsDrawn = [&](std::function<void()> const& work) {
        // Taken before the view changes, so the wait below sees the frame of this view and not an
        // earlier one.
        int const frames = slow.renderedFrameCount();
        // The top alternates between 1 and 0, so each call sets a view that differs from the last
        // one and asks for a new frame.
        slow.setViewRect(QRect(QPoint(0, ++shift % 2), page));
        // Gives the render thread time to get into the drawing. A page of 500 ms is left alone for
        // 100 ms, and the sleep is never longer than 200 ms.
        QThread::msleep(std::min<qint64>(slowMs / 5, 200));
        QElapsedTimer clock;
        clock.start();
        work();
        qint64 const ms = clock.elapsed();
        EXPECT_TRUE(pdf_test::waitFor([&] { return slow.renderedFrameCount() > frames; }));
        return ms;
    };

    qint64 const openAndCloseMs = whileTheSlowPageIsDrawn([&] {
        // Closing is timed as well, since the document is destroyed at the end of this block.
        Document opened(&core, longPath, lock);
        ASSERT_EQ(opened.pageCount(), 300);
        EXPECT_EQ(opened.documentHeight(), 300 * (842 + 20));
    });
    // At least four fifths of the drawing is still ahead when the work starts, so work that had to
    // wait for it would go well past half of the time.
    EXPECT_LT(openAndCloseMs, slowMs / 2) << "a 300-page document took " << openAndCloseMs
                                          << " ms to open and close beside a page of " << slowMs << " ms";

    qint64 const frameMs = whileTheSlowPageIsDrawn([&] {
        light.setViewRect(QRect(0, 0, 400, 300));
        EXPECT_TRUE(pdf_test::waitFor([&] { return pdf_test::imageOf(light.sample()).size() == QSize(400, 300); }));
    });
    EXPECT_LT(frameMs, slowMs / 2) << "a frame of another document took " << frameMs << " ms beside a page of "
                                   << slowMs << " ms";
    slow.stopRender();
    light.stopRender();
}

class PdfDocumentRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = fixtures.twoA4();
        ASSERT_FALSE(path.isEmpty());
        lock = newLock();
        document = std::make_unique<Document>(&core, path, lock);
        ASSERT_EQ(document->state(), IDocument::Open);
        notifier = std::make_shared<core::video::pdf::Notifier>();
        // Connected and handed over before a test starts rendering, so the count includes the
        // first page change.
        QObject::connect(notifier.get(), &core::video::pdf::Notifier::currentPageChanged, [this] { ++pageChanges; });
        document->setNotifier(notifier);
    }

    void TearDown() override
    {
        // One test destroys the document itself, hence the check. The thread must stop before the
        // members go: the notifier and the counter are declared after the document and so are
        // destroyed ahead of it.
        if (document)
            document->stopRender();
    }

    // Tells a new frame from an older one by its size alone. If the wait runs out, it returns the
    // last image it read, which may be null or of another size.
    QImage waitForFrame(QSize size)
    {
        QImage image;
        pdf_test::waitFor([&] {
            image = pdf_test::imageOf(document->sample());
            return image.size() == size;
        });
        return image;
    }

    Fixtures fixtures;
    PdfCore core;
    QString path;
    std::shared_ptr<std::mutex> lock;
    std::unique_ptr<Document> document;
    std::shared_ptr<core::video::pdf::Notifier> notifier;
    int pageChanges = 0;
};

// The frame is the view: the page centred on the dark background, drawn as pdftoppm draws it at that scale.
TEST_F(PdfDocumentRendering, FrameShowsThePageCentredAsPdftoppmRendersIt)
{
    double const scale = 1.5;
    document->setScaleFactor(scale);
    QRect const page = document->pageRect(0);
    QRect const view(0, 0, 1280, 720);
    document->startRender();
    document->setViewRect(view);
    QImage const frame = waitForFrame(view.size());
    ASSERT_EQ(frame.size(), view.size());

    // The page is 893 pixels wide, so it starts at column (1280 - 893) / 2 = 193 and ends before
    // column 1086. The samples are taken at columns 96 and 1096, one on each side.
    int const x = (1280 - page.width()) / 2;
    EXPECT_EQ(frame.pixel(x / 2, 300), 0xFF3E484C);
    EXPECT_EQ(frame.pixel(x + page.width() + 10, 300), 0xFF3E484C);
    // The spacing above the page is background too.
    EXPECT_EQ(frame.pixel(x + 100, 10), 0xFF3E484C);

    // At 72 dots per inch a point is one pixel, so scale 1.5 corresponds to 108.
    QImage const reference = test_support::renderWithPdftoppm(path, 0, 72 * scale);
    ASSERT_FALSE(reference.isNull());
    // The two renderers may round the page width differently, so only columns present in both are
    // compared. The rows go from the page's top to the bottom of the view.
    QRect const shown(x, page.top(), std::min(page.width(), reference.width()), 720 - page.top());
    double const difference =
        test_support::meanChannelDifference(frame.copy(shown), reference.copy(0, 0, shown.width(), shown.height()));
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 1.0);
}

TEST_F(PdfDocumentRendering, ScrolledViewShowsTheSecondPageAndTellsOfIt)
{
    document->startRender();
    QRect const page1 = document->pageRect(1);
    // Starts at row 877, five above the second page, so that most of the view lies on that page.
    QRect const view(0, page1.top() - 5, 800, 400);
    document->setViewRect(view);
    QImage const frame = waitForFrame(view.size());
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(pdf_test::waitFor([&] { return pageChanges == 1; }));
    EXPECT_EQ(document->currentPageIndex(), 1);
    // Rows above the page are spacing; the page starts five rows down.
    int const x = (800 - page1.width()) / 2;
    EXPECT_EQ(frame.pixel(x + 50, 2), 0xFF3E484C);
    EXPECT_NE(frame.pixel(x + 50, 20), 0xFF3E484C);

    QImage const reference = test_support::renderWithPdftoppm(path, 1, 72);
    double const difference =
        test_support::meanChannelDifference(frame.copy(x, 5, std::min(page1.width(), reference.width()), 395),
                                            reference.copy(0, 0, std::min(page1.width(), reference.width()), 395));
    EXPECT_LT(difference, 1.0);
}

TEST_F(PdfDocumentRendering, AViewOnTheSpacingAloneRendersNothingAndKeepsThePage)
{
    document->startRender();
    document->setViewRect(QRect(0, 0, 640, 360));
    ASSERT_FALSE(waitForFrame(QSize(640, 360)).isNull());
    int const frames = document->renderedFrameCount();
    // The twenty rows between the pages.
    QRect const gap(0, document->pageRect(0).bottom() + 1, 640, 20);
    document->setViewRect(gap);
    // Then a view that does render, to know that the gap's wake-up has been handled.
    document->setViewRect(QRect(0, 0, 320, 200));
    ASSERT_FALSE(waitForFrame(QSize(320, 200)).isNull());
    // Only the last view may add a frame, whether the thread woke up for the gap or found it
    // already replaced.
    EXPECT_LE(document->renderedFrameCount(), frames + 1);
    EXPECT_EQ(document->currentPageIndex(), 0);
    EXPECT_EQ(pageChanges, 0);
}

// Several views set while a frame is being rendered give one further frame, of the last view.
TEST_F(PdfDocumentRendering, ViewsSetDuringARenderCoalesceIntoOneFrame)
{
    QString const slowPath = fixtures.slow();
    ASSERT_FALSE(slowPath.isEmpty());
    qint64 const slowMs = drawingTimeMs(slowPath, kSlowScale);
    ASSERT_GE(slowMs, 300);
    // Takes the place of the fixture's document, so that waitForFrame and TearDown work on the
    // slow one.
    document = std::make_unique<Document>(&core, slowPath, lock);
    document->setScaleFactor(kSlowScale);
    document->startRender();
    // Finishes a first frame, so that the count below starts from a thread with nothing left to
    // do.
    document->setViewRect(QRect(0, 0, 300, 300));
    ASSERT_FALSE(waitForFrame(QSize(300, 300)).isNull());
    int const before = document->renderedFrameCount();
    // A frame of the whole page keeps the render thread busy while the next views come.
    QRect const whole(QPoint(0, 0), document->pageRect(0).bottomRight());
    document->setViewRect(whole);
    // The whole page must already be in progress when the next views arrive. Set too early, they
    // would replace it and only one frame would follow.
    QThread::msleep(std::min<qint64>(slowMs / 5, 200));
    document->setViewRect(QRect(0, 0, 320, 320));
    document->setViewRect(QRect(0, 0, 330, 330));
    document->setViewRect(QRect(0, 0, 340, 340));
    ASSERT_FALSE(waitForFrame(QSize(340, 340)).isNull());
    // Leaves time for a surplus frame to appear before the count is checked.
    QThread::msleep(100);
    // One frame for the whole page and one for 340 x 340. The views of 320 and 330 were replaced
    // while they waited.
    EXPECT_EQ(document->renderedFrameCount(), before + 2);
    EXPECT_EQ(pdf_test::imageOf(document->sample()).size(), QSize(340, 340));
}

TEST_F(PdfDocumentRendering, StopKeepsTheLastFrameAndRestartRendersAgain)
{
    document->startRender();
    // A second start or stop in a row must change nothing.
    document->startRender();
    document->setViewRect(QRect(0, 0, 200, 100));
    ASSERT_FALSE(waitForFrame(QSize(200, 100)).isNull());
    document->stopRender();
    document->stopRender();
    auto const kept = document->sample();
    ASSERT_TRUE(kept);
    document->setViewRect(QRect(0, 0, 220, 110));
    QThread::msleep(50);
    // Compares the sample objects, not their pixels: with the thread stopped, the new view must
    // not produce a frame.
    EXPECT_EQ(document->sample(), kept);
    document->startRender();
    // The view was set while the thread was stopped, so the restart has to pick it up without
    // being told again.
    EXPECT_FALSE(waitForFrame(QSize(220, 110)).isNull());
    // Destroyed while rendering.
    document->setViewRect(QRect(0, 0, 900, 900));
    // Destroying the document has to end its thread without a stopRender before it.
    document.reset();
}

} // namespace
