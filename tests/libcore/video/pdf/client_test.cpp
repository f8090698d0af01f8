/*
 * Drives a Client the way a user interface does, by scrolling, zooming, paging, turning and
 * resizing, and checks the view rect, the scale and the signals that follow. The fixture supplies
 * the core, the factory on top of it and documents with chosen page sizes. View geometry is
 * checked straight after a call, while the current page and the frames come from the render
 * thread, so tests that need those start rendering and poll with waitFor. In the view rect, top
 * counts rows from the start of the document, and left is an offset from the centred page, where 0
 * means centred.
 */
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"

#include "tests/libcore/video/pdf/pdf_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

VZ_USE_TEST_MAIN(gui_application);

using core::video::pdf::Client;
using core::video::pdf::Factory;
using pdf_test::Fixtures;
using pdf_test::PdfCore;
using test_support::a4LandscapePoints;
using test_support::a4PortraitPoints;

namespace {

class PdfClient : public ::testing::Test
{
protected:
    std::shared_ptr<Client> open(std::vector<QSizeF> const& pages)
    {
        return factory.createDocumentClient(fixtures.pdf("document.pdf", pages));
    }

    Fixtures fixtures;
    // Declared before the factory, which holds its address, so the core is built first and
    // destroyed last.
    PdfCore core;
    Factory factory{&core};
};

TEST_F(PdfClient, ViewFollowsTheFrameAndTheScaleRangeItsHeight)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints});
    ASSERT_EQ(client->state(), 0);
    // The first zoom into the new range keeps the middle of the view in place, which scrolls the view down.
    EXPECT_EQ(client->viewRect(), QRect(0, 250, 1280, 720));
    // The range follows the frame's height: 1 to 4 at 720 rows, and 1.5 to 6 at 1080.
    EXPECT_DOUBLE_EQ(client->minScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ(client->maxScaleFactor(), 4.0);
    // Scale 1.0 keeps its relative place when a range that starts at 0.3 and is 3.7 wide becomes 1
    // to 4: 0.7 / 3.7 = 0.1892 of the way up, and 1 + 3 * 0.1892 = 1.5676.
    EXPECT_NEAR(client->scaleFactor(), (1.0 - 0.3) / 3.7 * 3 + 1, 1e-12);
    EXPECT_NEAR(client->scaleFactor(), 1.5676, 1e-4);

    // A larger output keeps the scale's place in the range that grows with it.
    double const before = client->scaleFactor();
    QSignalSpy scaled(client.get(), &Client::scaleFactorChanged);
    core.setFrameSize(QSize(1920, 1080));
    EXPECT_EQ(client->viewRect().size(), QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(client->minScaleFactor(), 1.5);
    EXPECT_DOUBLE_EQ(client->maxScaleFactor(), 6.0);
    // The same place again, 0.1892 of the way up: 1.5 + 4.5 * 0.1892 = 2.3514. The change is
    // announced once, not once for the range and again for the scale.
    EXPECT_NEAR(client->scaleFactor(), (before - 1.0) / 3.0 * 4.5 + 1.5, 1e-9);
    EXPECT_EQ(scaled.count(), 1);

    // An empty size stands for the core's current one.
    core.setFrameSize(QSize(1280, 720));
    emit core.frameSizeChanged(QSize(0, 0));
    EXPECT_EQ(client->viewRect().size(), QSize(1280, 720));
}

TEST_F(PdfClient, HorizontalScrollStopsAtThePageSides)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints});
    // At about 1.5676 an A4 page is 933 pixels wide, narrower than the view: it stays centred.
    EXPECT_EQ(client->viewRect().width(), 1280);
    client->scrollToX(300);
    EXPECT_EQ(client->viewRect().left(), 0);
    client->scrollTo(QPoint(-500, 0));
    EXPECT_EQ(client->viewRect().left(), 0);

    // At scale 4 the page is 4 * 595 = 2380 pixels wide, 1100 more than the view, so left may run
    // from -550 to 550.
    client->setScaleFactor(4.0, QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(client->scaleFactor(), 4.0);
    // The argument is a distance by which the content moves, so a negative one moves the view to
    // the right.
    client->scrollToX(-2000);
    EXPECT_EQ(client->viewRect().left(), 550);
    EXPECT_EQ(client->viewRect().width(), 1280);
    client->scrollToX(5000);
    EXPECT_EQ(client->viewRect().left(), -550);
    // Counted from the limit where the view stopped, not from the 5000 asked for: -550 + 600 = 50.
    client->scrollToX(-600);
    EXPECT_EQ(client->viewRect().left(), 50);
}

TEST_F(PdfClient, VerticalScrollStaysInsideTheDocument)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints});
    int const height = client->documentHeight();
    client->scrollToY(100000);
    EXPECT_EQ(client->viewRect().top(), 0);
    client->scrollToY(100);
    EXPECT_EQ(client->viewRect().top(), 0);
    client->scrollToY(-400);
    EXPECT_EQ(client->viewRect().top(), 400);
    client->scrollTo(QPoint(0, -100000));
    // The lowest view ends with the document's last row, and its size is not cut to get there.
    EXPECT_EQ(client->viewRect().top(), height - 720);
    EXPECT_EQ(client->viewRect().height(), 720);

    // A landscape page at scale 1 is 615 pixels with its spacing: shorter than the view, so it shows from the top.
    auto shorter = open({a4LandscapePoints});
    shorter->setScaleFactor(1.0, QPointF(0.5, 0.5));
    EXPECT_EQ(shorter->documentHeight(), 615);
    for (int dy : {-50, 50, -1000, 1000}) {
        shorter->scrollToY(dy);
        EXPECT_EQ(shorter->viewRect().top(), 0);
    }
}

TEST_F(PdfClient, PagingMovesThePageTopToTheViewTop)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints, a4PortraitPoints});
    double const s = client->scaleFactor();
    // Spacing and page height are rounded up separately, as in the layout: ceil(31.35) = 32 and
    // ceil(1319.9) = 1320 rows. Page i therefore starts at (i + 1) * 32 + i * 1320.
    int const spacing = int(std::ceil(20 * s));
    int const page = int(std::ceil(842 * s));
    // The spy is attached before rendering starts, so that no page change is missed.
    QSignalSpy pageChanged(client.get(), &Client::currentPageChanged);
    client->startRender();

    // An index beyond the end means the last page, and a negative one further down means the
    // first.
    client->moveToPage(99);
    EXPECT_EQ(client->viewRect(), QRect(0, 3 * spacing + 2 * page, 1280, 720));
    // The render thread finds the page the view shows and tells of it.
    ASSERT_TRUE(pdf_test::waitFor([&] { return client->currentPageIndex() == 2; }));
    // The signal arrives separately from the index, so seeing the index change does not mean that
    // the signal is already here.
    EXPECT_TRUE(pdf_test::waitFor([&] { return pageChanged.count() >= 1; }));
    client->nextPage();
    EXPECT_EQ(client->viewRect().top(), 3 * spacing + 2 * page);

    client->moveToPage(-3);
    EXPECT_EQ(client->viewRect().top(), spacing);
    // The index changes on the render thread, so the test waits for it before each step to a
    // neighbouring page.
    ASSERT_TRUE(pdf_test::waitFor([&] { return client->currentPageIndex() == 0; }));
    client->prevPage();
    EXPECT_EQ(client->viewRect().top(), spacing);

    client->nextPage();
    EXPECT_EQ(client->viewRect().top(), 2 * spacing + page);
    ASSERT_TRUE(pdf_test::waitFor([&] { return client->currentPageIndex() == 1; }));
    client->prevPage();
    EXPECT_EQ(client->viewRect().top(), spacing);
    client->stopRender();
}

TEST_F(PdfClient, ZoomKeepsTheAnchoredSpotAndClampsToTheRange)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints});
    double const start = client->scaleFactor();
    QSignalSpy scaled(client.get(), &Client::scaleFactorChanged);
    QSignalSpy view(client.get(), &Client::viewRectChanged);

    // Setting the scale it already has must not signal.
    client->setScaleFactor(start, QPointF(0.5, 0.5));
    EXPECT_EQ(scaled.count(), 0);
    client->scrollToY(100000);
    ASSERT_EQ(client->viewRect().top(), 0);

    // From the top of the first page, doubling the scale moves the view down by about half of the page's growth.
    int const pageBefore = int(std::ceil(842 * start));
    client->setScaleFactor(2 * start, QPointF(0.5, 0.5));
    int const pageAfter = int(std::ceil(842 * 2 * start));
    EXPECT_EQ(scaled.count(), 1);
    EXPECT_GE(view.count(), 1);
    int const growth = pageAfter - pageBefore;
    // The page grows from 1320 to 2640 rows, so the top is expected near 660, give or take 132.
    EXPECT_NEAR(client->viewRect().top(), growth / 2, growth * 0.1);
    EXPECT_EQ(client->viewRect().size(), QSize(1280, 720));

    client->setScaleFactor(100.0, QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(client->scaleFactor(), 4.0);
    client->setScaleFactor(0.01, QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(client->scaleFactor(), 1.0);
}

TEST_F(PdfClient, RotationTurnsTheDocumentAndKeepsTheViewInside)
{
    auto client = open({a4PortraitPoints, a4PortraitPoints});
    QSignalSpy rotated(client.get(), &Client::rotationChanged);
    client->setRotation(core::video::pdf::Upright);
    EXPECT_EQ(rotated.count(), 0);
    client->scrollToY(-300);
    client->setRotation(core::video::pdf::Clockwise);
    EXPECT_EQ(rotated.count(), 1);
    EXPECT_EQ(client->rotation(), core::video::pdf::Clockwise);
    double const s = client->scaleFactor();
    // A quarter turn makes the page's width its height: 2 * 32 + 2 * 933 = 1930 rows at this
    // scale.
    EXPECT_EQ(client->documentHeight(), 2 * int(std::ceil(20 * s)) + 2 * int(std::ceil(595 * s)));
    QRect const v = client->viewRect();
    EXPECT_GE(v.top(), 0);
    // QRect's bottom is the last row inside the rect, hence the 1 taken off the height.
    EXPECT_LE(v.bottom(), client->documentHeight() - 1);
    EXPECT_EQ(v.size(), QSize(1280, 720));
}

TEST_F(PdfClient, SameLayerGeometryChangesNothingAndANewOneResizesTheView)
{
    auto client = open({a4PortraitPoints});
    QSignalSpy view(client.get(), &Client::viewRectChanged);
    // The whole frame is the geometry a client starts with, so this is no change.
    client->setLayerGeometry(QRectF(0, 0, 1, 1));
    EXPECT_EQ(view.count(), 0);
    double const scale = client->scaleFactor();
    client->setLayerGeometry(QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(view.count(), 1);
    EXPECT_EQ(client->viewRect().size(), QSize(640, 360));
    // The layer's size sets the size of the view only. The scale and its range go by the frame,
    // which has not changed.
    EXPECT_DOUBLE_EQ(client->scaleFactor(), scale);
    EXPECT_DOUBLE_EQ(client->minScaleFactor(), 1.0);
}

// A document that could not be opened takes every view command and settles at the origin; turning it must not
// divide by the height of a page it does not have.
TEST_F(PdfClient, FailedDocumentTakesEveryCommand)
{
    auto client = factory.createDocumentClient(fixtures.file("missing.pdf"));
    EXPECT_EQ(client->state(), 1);
    EXPECT_EQ(client->error(), 2);
    EXPECT_EQ(client->pageCount(), 0);
    QSignalSpy rotated(client.get(), &Client::rotationChanged);
    // Upright comes last, so each of the four turns differs from the one before it and signals
    // once.
    for (int turn : {1, 2, 3, 0}) {
        client->setRotation(core::video::pdf::Rotation(turn));
        EXPECT_EQ(client->viewRect().topLeft(), QPoint(0, 0));
    }
    EXPECT_EQ(rotated.count(), 4);
    client->setScaleFactor(3.0, QPointF(0.2, 0.9));
    client->scrollTo(QPoint(-40, -70));
    client->moveToPage(5);
    client->nextPage();
    client->prevPage();
    client->startRender();
    EXPECT_EQ(client->viewRect(), QRect(0, 0, 1280, 720));
    EXPECT_FALSE(client->sample());
}

TEST_F(PdfClient, TheVideoCoreRendersThroughTheClient)
{
    auto client = open({a4PortraitPoints, a4LandscapePoints});
    client->startRender();
    QImage frame;
    // The first samples may be missing or have another size, so the test polls until a frame has
    // the size of the view.
    ASSERT_TRUE(pdf_test::waitFor([&] {
        frame = pdf_test::imageOf(client->sample());
        return frame.size() == QSize(1280, 720);
    }));
    client->setLayerGeometry(QRectF(0, 0, 0.5, 0.5));
    ASSERT_TRUE(pdf_test::waitFor([&] { return pdf_test::imageOf(client->sample()).size() == QSize(640, 360); }));
}

} // namespace
