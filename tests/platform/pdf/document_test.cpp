/*
 * Checks opening and drawing PDF documents with files written at run time, so that the expected
 * sizes, colours and errors follow from known input. The fixture puts a file of two portrait pages
 * and one landscape page into a temporary folder, and tests that need other input place it beside
 * that file. Pictures are compared with pdftoppm, with another drawing by the same code, or by
 * sampling single pixels. Further tests stop a drawing from a second thread, draw on several
 * threads at once, and open damaged, locked and unreadable files.
 */
#include "platform/pdf/document.h"

#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using platform::pdf::Document;
using test_support::a4LandscapePoints;
using test_support::a4PortraitPoints;

namespace {

// googletest builds a new fixture object for each test, so each has its own folder and may add or
// overwrite files without affecting the others.
class PdfDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = QString::fromStdString((folder.path() / "three pages.pdf").string());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // file being there.
        ASSERT_TRUE(test_support::writeTestPdf(path, {a4PortraitPoints, a4PortraitPoints, a4LandscapePoints}));
    }

    // Only builds the path and creates nothing; the missing-file case below relies on that.
    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    test_support::TempFolder folder;
    QString path;
};

TEST_F(PdfDocument, OpensWithPageCountAndSizesInPoints)
{
    int error = -1;
    auto document = Document::open(path, &error);
    ASSERT_TRUE(document);
    EXPECT_EQ(error, platform::pdf::NoError);
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->pageSize(0), a4PortraitPoints);
    EXPECT_EQ(document->pageSize(1), a4PortraitPoints);
    EXPECT_EQ(document->pageSize(2), a4LandscapePoints);
    // Pages count from zero, so -1 and 3 lie just outside a three-page document. Both give an
    // empty size.
    EXPECT_TRUE(document->pageSize(-1).isEmpty());
    EXPECT_TRUE(document->pageSize(3).isEmpty());
    EXPECT_EQ(document->pageSizes(), std::vector<QSizeF>({a4PortraitPoints, a4PortraitPoints, a4LandscapePoints}));
}

TEST_F(PdfDocument, RenderSizeIsTheCeilingOfTheScaledPageTurnedForQuarterTurns)
{
    auto document = Document::open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->renderSize(0, 1.0, 0), QSize(595, 842));
    // At scale 1.5 a width of 595 points gives 892.5, which goes up to 893, while a height of 842
    // gives exactly 1263.
    EXPECT_EQ(document->renderSize(0, 1.5, 0), QSize(893, 1263));
    // Odd quarter turns swap width and height; a half turn keeps them.
    EXPECT_EQ(document->renderSize(0, 1.5, 1), QSize(1263, 893));
    EXPECT_EQ(document->renderSize(0, 1.5, 2), QSize(893, 1263));
    EXPECT_EQ(document->renderSize(2, 1.0, 3), QSize(595, 842));
    EXPECT_TRUE(document->renderSize(0, 0.0, 0).isEmpty());
    // Turns run from 0 to 3: a fourth is refused, not taken as a full circle back to upright.
    EXPECT_TRUE(document->renderSize(0, 1.0, 4).isEmpty());
    EXPECT_TRUE(document->renderSize(5, 1.0, 0).isEmpty());
}

// The layer must draw what poppler's own renderer draws; pdftoppm is the outside reference at the same dpi.
TEST_F(PdfDocument, RenderedPageMatchesPdftoppmAtTheSameResolution)
{
    auto document = Document::open(path);
    ASSERT_TRUE(document);
    struct Case
    {
        int page;
        double scale;
    } const cases[] = {{0, 1.0}, {0, 1.5676}, {2, 0.75}};
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " scale " << c.scale);
        QImage const ours = document->renderPage(c.page, c.scale, 0);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.size(), document->renderSize(c.page, c.scale, 0));
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32_Premultiplied);
        // A PDF point is 1/72 inch, so scale 1.0 is 72 dpi and scale 0.75 is 54 dpi.
        QImage const reference = test_support::renderWithPdftoppm(path, c.page, 72.0 * c.scale);
        ASSERT_FALSE(reference.isNull()) << "pdftoppm failed";
        // pdftoppm rounds the page size where we take the ceiling; compare the common part.
        QRect const common = QRect(QPoint(0, 0), ours.size()).intersected(QRect(QPoint(0, 0), reference.size()));
        // The ceiling and the rounded value differ by one pixel at most. The landscape page at
        // 0.75 is 595 * 0.75 = 446.25 high, which gives 447 by the ceiling and 446 by rounding.
        EXPECT_LE(std::abs(reference.width() - ours.width()), 1);
        EXPECT_LE(std::abs(reference.height() - ours.height()), 1);
        double const difference = test_support::meanChannelDifference(ours.copy(common), reference.copy(common));
        // The upper bound alone would let a negative result pass as a good match.
        EXPECT_GE(difference, 0);
        EXPECT_LT(difference, 1.0);
    }
}

TEST_F(PdfDocument, RegionIsTheSamePixelsAsTheWholePageAndPaperBeyondIt)
{
    auto document = Document::open(path);
    ASSERT_TRUE(document);
    QImage const whole = document->renderPage(0, 1.0, 0);
    QRect const region(100, 200, 300, 150);
    // The picture has the region's size, and its pixel (0, 0) is pixel (100, 200) of the whole
    // page.
    QImage const part = document->renderPage(0, 1.0, 0, region);
    ASSERT_EQ(part.size(), region.size());
    EXPECT_LT(test_support::meanChannelDifference(part, whole.copy(region)), 0.5);

    // A region running past the right edge: the page's part as before, white after it.
    QRect const across(500, 0, 200, 100);
    // The region covers columns 500 to 699 of a page 595 wide, so its first 95 columns show the
    // page. Column 150 of the picture would be page column 650, which is past the edge and must be
    // white.
    QImage const overhang = document->renderPage(0, 1.0, 0, across);
    ASSERT_EQ(overhang.size(), across.size());
    EXPECT_LT(test_support::meanChannelDifference(overhang.copy(0, 0, 95, 100), whole.copy(500, 0, 95, 100)), 0.5);
    EXPECT_EQ(overhang.pixel(150, 50), qRgb(255, 255, 255));
}

// A quarter turn clockwise moves the blue block from the top-left corner to the top-right one.
TEST_F(PdfDocument, RotationTurnsClockwise)
{
    auto document = Document::open(path);
    ASSERT_TRUE(document);
    QColor const blue(30, 90, 200);
    // Each channel may be off by up to 9, so red 30 accepts 21 to 39.
    auto near = [](QRgb pixel, QColor const& colour) {
        return std::abs(qRed(pixel) - colour.red()) < 10 && std::abs(qGreen(pixel) - colour.green()) < 10 &&
               std::abs(qBlue(pixel) - colour.blue()) < 10;
    };
    QImage const upright = document->renderPage(0, 0.5, 0);
    EXPECT_TRUE(near(upright.pixel(40, 40), blue));
    // The sample point follows the corner through each turn. Upright the picture is 298 by 421, so
    // the block is looked for at (40, 40), then (381, 40), (258, 381) and (40, 258).
    QImage const turned = document->renderPage(0, 0.5, 1);
    ASSERT_EQ(turned.size(), upright.size().transposed());
    EXPECT_TRUE(near(turned.pixel(turned.width() - 40, 40), blue));
    // The old corner must have lost the colour, or a picture that is blue all over would pass as
    // well.
    EXPECT_FALSE(near(turned.pixel(40, 40), blue));
    QImage const half = document->renderPage(0, 0.5, 2);
    EXPECT_TRUE(near(half.pixel(half.width() - 40, half.height() - 40), blue));
    QImage const back = document->renderPage(0, 0.5, 3);
    EXPECT_TRUE(near(back.pixel(40, back.height() - 40), blue));
    EXPECT_TRUE(document->renderPage(0, 0.5, 4).isNull());
    EXPECT_TRUE(document->renderPage(3, 0.5, 0).isNull());
}

// A drawing that is asked to stop gives up inside poppler, long before the page would have been done.
TEST_F(PdfDocument, AbortedDrawingEndsEarlyWithoutAnImage)
{
    QString const slow = file("slow.pdf");
    ASSERT_TRUE(test_support::writeSlowPdf(slow));
    auto document = Document::open(slow);
    ASSERT_TRUE(document);
    // Atomic because the stopper thread writes it while the drawing on this thread reads it.
    std::atomic<bool> abort{false};
    QElapsedTimer clock;
    clock.start();
    // A full drawing with the flag passed but not set gives the time to measure against, with the
    // same arguments as the stopped one.
    ASSERT_FALSE(document->renderPage(0, 2.0, 0, QRect(), &abort).isNull());
    qint64 const wholeMs = clock.elapsed();
    // The flag is set after a tenth of this time and the drawing must be back before half of it.
    // From 300 ms up, that leaves at least 120 ms in which to notice the flag.
    ASSERT_GE(wholeMs, 300) << "the slow page is drawn too fast here to tell an early end";

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(wholeMs / 10));
        abort = true;
    });
    clock.restart();
    QImage const stopped = document->renderPage(0, 2.0, 0, QRect(), &abort);
    qint64 const stoppedMs = clock.elapsed();
    // The join has to come before the flag is cleared below, and a thread that is still joinable
    // when destroyed would terminate the process.
    stopper.join();
    EXPECT_TRUE(stopped.isNull());
    EXPECT_LT(stoppedMs, wholeMs / 2) << stoppedMs << " ms against " << wholeMs << " ms for the whole page";
    // The flag is only read: cleared, the same document draws again.
    abort = false;
    EXPECT_FALSE(document->renderPage(0, 0.25, 0, QRect(), &abort).isNull());
}

// Documents drawn on several threads at once, from the process's first drawing on, give each the picture it gives
// alone.
TEST(PdfDocuments, SeveralDocumentsDrawAtOnceAsEachDoesAlone)
{
    test_support::TempFolder folder;
    constexpr int kThreads = 6;
    std::vector<QString> paths;
    for (int i = 0; i < kThreads; ++i) {
        paths.push_back(QString::fromStdString((folder.path() / ("doc" + std::to_string(i) + ".pdf")).string()));
        // Odd documents start with a landscape page and even ones with a portrait page, so a
        // picture that ended up with the wrong document would often differ in size already.
        ASSERT_TRUE(
            test_support::writeTestPdf(paths.back(), {i % 2 ? a4LandscapePoints : a4PortraitPoints, a4PortraitPoints}));
    }
    // Sized before the threads start and not resized after, so no lock is needed: thread i writes
    // only elements 2i and 2i + 1, which for thread 5 are 10 and 11.
    std::vector<QImage> together(kThreads * 2);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Each thread opens a Document of its own; sharing one between threads is not
                // covered here.
                auto const document = Document::open(paths[std::size_t(i)]);
                // A failed open leaves null images in this thread's slots, and the comparison
                // below reports them, because the picture drawn alone must not be null.
                if (!document)
                    return;
                for (int page = 0; page < 2; ++page)
                    together[std::size_t(i * 2 + page)] = document->renderPage(page, 0.8, i % 4);
            });
        }
        // All threads must have finished before their pictures are read below.
        for (std::thread& thread : threads)
            thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        auto const document = Document::open(paths[std::size_t(i)]);
        ASSERT_TRUE(document);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(testing::Message() << "document " << i << " page " << page);
            QImage const alone = document->renderPage(page, 0.8, i % 4);
            ASSERT_FALSE(alone.isNull());
            // Compared for equality without a tolerance, since both pictures come from the same
            // renderer with the same arguments.
            EXPECT_EQ(together[std::size_t(i * 2 + page)], alone);
        }
    }
}

TEST_F(PdfDocument, BadFilesGiveTheirErrorNeverADocument)
{
    QByteArray whole;
    {
        QFile source(path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        whole = source.readAll();
    }
    // The QFile closes when the lambda returns, so the bytes are in the file before anything opens
    // the returned path.
    auto write = [this](char const* name, QByteArray const& bytes) {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    ASSERT_TRUE(test_support::writeLockedCopy(path, file("locked.pdf")));
    QString const unreadable = write("unreadable.pdf", whole);
    // Takes away all permission bits, so the file holds a complete PDF that cannot be read. The
    // error must then be about the file and not about its format.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    bool const permissionsHold = !QFile(unreadable).open(QIODevice::ReadOnly); // root reads everything

    // What cannot be read as a file (missing, no name, a folder) is a FileError. Bytes that can be
    // read but hold no document are a FormatError, down to an empty file.
    struct Case
    {
        QString path;
        int error;
    } const cases[] = {
        {file("missing.pdf"), platform::pdf::FileError},
        {QString(), platform::pdf::FileError},
        {QString::fromStdString(folder.str()), platform::pdf::FileError},
        {write("empty.pdf", {}), platform::pdf::FormatError},
        {write("text.pdf", "This is plain text, not a PDF.\n"), platform::pdf::FormatError},
        {write("header only.pdf", whole.left(16)), platform::pdf::FormatError},
        {file("locked.pdf"), platform::pdf::PasswordError},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Set anew for each case, so a code left by the case before cannot pass for this one.
        int error = -1;
        EXPECT_FALSE(Document::open(c.path, &error));
        EXPECT_EQ(error, c.error);
    }
    if (permissionsHold) {
        int error = -1;
        EXPECT_FALSE(Document::open(unreadable, &error));
        EXPECT_EQ(error, platform::pdf::FileError);
    }
}

// A file cut short may still open from what poppler can rebuild; whatever opens must render or refuse, not crash.
TEST_F(PdfDocument, TruncatedFileEitherFailsOrRendersWhatRemains)
{
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray const whole = source.readAll();
    for (double fraction : {0.25, 0.5, 0.9}) {
        SCOPED_TRACE(fraction);
        QString const cut = file("cut.pdf");
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps the front part of the file; 0.25 of 1000 bytes would leave the first 250.
        out.write(whole.left(int(whole.size() * fraction)));
        // Closed before the open below, or bytes still in the buffer would be missing from the
        // file and the cut would fall elsewhere.
        out.close();
        int error = -1;
        auto document = Document::open(cut, &error);
        // Both outcomes are accepted, but the error code has to agree with the one that occurred.
        if (!document) {
            EXPECT_EQ(error, platform::pdf::FormatError);
            continue;
        }
        EXPECT_EQ(error, platform::pdf::NoError);
        // The count comes from the document, as a rebuilt one may have lost pages. The images are
        // not looked at, so a null one is accepted.
        for (int i = 0; i < document->pageCount(); ++i)
            document->renderPage(i, 0.25, 0);
    }
}

TEST_F(PdfDocument, NonAsciiFileNameOpens)
{
    QString const named = file("Präsentation – ½ «x».pdf");
    // Checking the copy first keeps a file system that refuses such a name apart from a failure to
    // open it.
    ASSERT_TRUE(QFile::copy(path, named));
    auto document = Document::open(named);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 3);
}

} // namespace
