/*
 * Pages through PDF documents by single steps and checks that the adapter, the document and the
 * slider's handle agree. One group opens a written PDF in a real layer, where a page set on the
 * adapter reaches the document's client some time later, so these tests wait for the client
 * instead of reading it at once. Another swaps the document for a plain counter, which makes page
 * counts of zero and one testable. The slider tests add a controller: pointer input passes from
 * slider to controller to adapter, and page changes come back through the adapter's signal to move
 * the handle.
 */
#include "libcore/video/pdf/client.h"
#include "libcore/video/source/pdf_source.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/rows/rows_fixture.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/tools/presets/pageable_adapter.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

using ui::tools::presets::createAdapterFrom;
using ui::tools::presets::LayerPageableAdapter;
using ui::tools::presets::PageableAdapter;
using ui::tools::presets::PageSliderController;

// The adapter of a layer's document, counting the single steps it is asked for.
class CountingPdfPages : public LayerPageableAdapter
{
public:
    using LayerPageableAdapter::LayerPageableAdapter;
    // Counting in the virtual step shows that setCurrentPage goes through forward() and back() one
    // page at a time instead of jumping; the step itself is left to the base class.
    void forward() override
    {
        ++forwards;
        LayerPageableAdapter::forward();
    }
    void back() override
    {
        ++backs;
        LayerPageableAdapter::back();
    }
    int forwards = 0;
    int backs = 0;
};

// A PDF document written by Qt's PDF writer, played by a real layer's player.
class PageTest : public RowsTest
{
protected:
    // The document's pages through the adapter the factory makes for its source, and the same document's client.
    std::shared_ptr<PageableAdapter> openPdf(int pages)
    {
        QString const path = file("pages.pdf");
        // EXPECT is used in this helper because gtest's ASSERT macros return without a value and
        // so need a void function.
        EXPECT_TRUE(test_support::writeTestPdf(path, std::vector<QSizeF>(pages, test_support::a4PortraitPoints)));
        layer = newLayer();
        EXPECT_TRUE(layer);
        if (!layer || !show(*layer->player(), make<info::PdfInfo>(path)))
            return nullptr;
        auto const source = layer->player()->currentSource();
        auto adapter = createAdapterFrom(&layers(), layerId(layer));
        EXPECT_TRUE(adapter);
        client = source.dynamicCast<core::video::source::Pdf>()->documentClient();
        EXPECT_TRUE(client);
        if (adapter) {
            // The page count is not there as soon as the adapter is made, so callers get the
            // adapter only after the count has arrived or the wait has given up.
            EXPECT_TRUE(waitFor([&] { return adapter->pageCount() == pages; }));
        }
        return adapter;
    }

    // Waits until the document itself shows the page.
    bool documentShows(int page)
    {
        return waitFor([&] { return client && client->currentPageIndex() == page; });
    }

    // Page indexes start at 0 and the text at 1, so index 2 of ten pages reads "3/10".
    static QString pageText(PageableAdapter const& adapter)
    {
        return QStringLiteral("%1/%2").arg(adapter.currentPage() + 1).arg(adapter.pageCount());
    }

    void TearDown() override
    {
        // As fixture members, both would otherwise live until the destructor, which runs after the
        // base teardown; they are let go first.
        client.reset();
        layer.reset();
        RowsTest::TearDown();
    }

    QSharedPointer<core::video::layer::ILayer> layer;
    std::shared_ptr<core::video::pdf::Client> client;
};

// Pages of a document the test holds in its hand, for page counts no PDF has (none at all).
class CountedPages : public PageableAdapter
{
public:
    explicit CountedPages(int count) : count(count) {}
    int currentPage() const override { return current; }
    int pageCount() const override { return count; }
    void forward() override
    {
        ++forwards;
        // The inner max keeps the upper limit at 0 for an empty document, where count - 1 would
        // put the page at -1. The step is counted and announced even if the page stays put, so a
        // needless step at either end shows up in the counters.
        current = std::min(current + 1, std::max(count - 1, 0));
        emit currentPageChanged();
    }
    void back() override
    {
        ++backs;
        current = std::max(current - 1, 0);
        emit currentPageChanged();
    }

    int count;
    int current = 0;
    int forwards = 0;
    int backs = 0;

    // receivers() is protected in QObject, so the tests can count connections only through a
    // member of a derived class.
    int pageListeners() const { return receivers(SIGNAL(currentPageChanged())); }
};

TEST_F(PageTest, ATenPageDocumentIsPagedStepByStepAndTheDocumentFollows)
{
    ASSERT_TRUE(openPdf(10));
    // A second adapter on the same layer, since the factory's own type does not count. The one
    // from openPdf is dropped at once; it was needed to know that the document is loaded.
    CountingPdfPages pages(&layers(), layerId(layer));
    EXPECT_EQ(pageText(pages), QStringLiteral("1/10"));
    QSignalSpy announced(&pages, &PageableAdapter::currentPageChanged);

    // Two steps from index 0. The adapter reports the requested page at once, while the document
    // and the signal may follow later.
    pages.setCurrentPage(2);
    EXPECT_EQ(pageText(pages), QStringLiteral("3/10")) << "the page asked for, before the document has drawn it";
    EXPECT_EQ(pages.forwards, 2);
    ASSERT_TRUE(documentShows(2));
    EXPECT_TRUE(waitFor([&] { return announced.count() >= 1; })) << "announced when the document has drawn it";
    EXPECT_EQ(pageText(pages), QStringLiteral("3/10"));

    // From the second page to the tenth: eight single steps, and the document ends on the tenth.
    pages.setCurrentPage(1);
    ASSERT_TRUE(documentShows(1));
    pages.forwards = 0;
    pages.setCurrentPage(9);
    EXPECT_EQ(pages.forwards, 8);
    EXPECT_TRUE(documentShows(9));

    struct Case
    {
        int asked;
        int shown;
    };
    // The cases run on from index 9: -3 is held at 0, 100 is held at the last index 9, and 4 is
    // reached by walking back.
    for (Case const& c : {Case{-3, 0}, Case{100, 9}, Case{4, 4}}) {
        pages.setCurrentPage(c.asked);
        EXPECT_EQ(pages.currentPage(), c.shown) << c.asked;
        EXPECT_TRUE(documentShows(c.shown)) << c.asked;
    }
    pages.forwards = pages.backs = 0;
    pages.setCurrentPage(4);
    EXPECT_EQ(pages.forwards + pages.backs, 0) << "the page shown already takes no step";
}

TEST_F(PageTest, OnlyAPdfSourceGetsAnAdapter)
{
    auto const pictureLayer = newLayer();
    ASSERT_TRUE(pictureLayer);
    EXPECT_FALSE(createAdapterFrom(nullptr, layerId(pictureLayer)));
    EXPECT_FALSE(createAdapterFrom(&layers(), layerId(pictureLayer))) << "nothing shown";
    EXPECT_FALSE(createAdapterFrom(&layers(), 987654)) << "an unknown layer";
    // The same layer now has a source, first a picture and then a plain colour, so the refusal
    // depends on the kind of source and not on the layer being empty.
    ASSERT_TRUE(show(*pictureLayer->player(), make<info::ImageInfo>(writeImage("still.png"))));
    EXPECT_FALSE(createAdapterFrom(&layers(), layerId(pictureLayer)));
    ASSERT_TRUE(show(*pictureLayer->player(), make<info::BlankInfo>(QColor(Qt::red))));
    EXPECT_FALSE(createAdapterFrom(&layers(), layerId(pictureLayer)));
}

TEST_F(PageTest, SetCurrentPageWalksOnePageACallAndClampsIntoTheDocument)
{
    struct Case
    {
        int count;
        int from;
        int asked;
        int shown;
        int forwards;
        int backs;
    };
    // With 5 pages, asking for 100 from index 0 becomes index 4 after 4 forwards; asking for -3
    // from index 3 becomes 0 after 3 backs. With one page or none, no step may be taken at all, in
    // either direction.
    for (Case const& c : {Case{5, 0, 100, 4, 4, 0}, Case{5, 3, -3, 0, 0, 3}, Case{5, 2, 2, 2, 0, 0},
                          Case{1, 0, 3, 0, 0, 0}, Case{0, 0, 3, 0, 0, 0}, Case{0, 0, -1, 0, 0, 0}}) {
        CountedPages pages(c.count);
        pages.current = c.from;
        pages.setCurrentPage(c.asked);
        EXPECT_EQ(pages.current, c.shown) << c.count << " pages, " << c.asked;
        EXPECT_EQ(pages.forwards, c.forwards) << c.count << " pages, " << c.asked;
        EXPECT_EQ(pages.backs, c.backs) << c.count << " pages, " << c.asked;
    }
}

// The slider of the controller, driven by the pointer: at 72 DPI a design point is a pixel.
class PageSliderTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(240, 40);
        slider = controller.view();
        // From here the host owns the slider and deletes it as a child widget.
        slider->setParent(host.get());
        slider->setGeometry(20, 10, 201, slider->sizeHint().height());
        host->move(200, 300);
        showTopLevel(host.get());
    }

    void TearDown() override
    {
        // Deletes the slider along with the host while the controller, a member, still exists; the
        // controller is destroyed later, with the fixture, after its view has gone.
        host.reset();
        PageTest::TearDown();
    }

    // Press at the fraction of the bar, settle (the page follows from the queue), optionally release.
    void pressAt(double fraction)
    {
        // The bar is 201 pixels wide, so there are 200 steps between its first and last pixel:
        // int(0.6 * 201) is 120, which is 0.6 of 200.
        QPoint const at(int(fraction * 201), 9);
        test_support::moveCursorTo(slider, at);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    void releaseAt(double fraction)
    {
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(fraction * 201), 9));
        settle();
    }

    QString balloonAt(double fraction)
    {
        QPoint const at(int(fraction * 201), 9);
        test_support::moveCursorTo(slider, at);
        // No button is held in this move, so it is a hover and not a drag. sendEvent delivers it
        // before returning, so the balloon can be read right after.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        return visibleBalloonText();
    }

    PageSliderController controller;
    std::unique_ptr<QWidget> host;
    ui::tools::common::ProgressSlider* slider = nullptr;
};

TEST_F(PageSliderTest, FivePagesAtSixTenthsShowTheThirdPageAndTheReleaseSnapsToTheHalf)
{
    auto const adapter = openPdf(5);
    ASSERT_TRUE(adapter);
    controller.setAdapter(adapter);
    // Five pages span four intervals: 0.6 * 4 is 2.4, which lands on index 2, shown as "3".
    EXPECT_EQ(balloonAt(0.6), QStringLiteral("3"));
    pressAt(0.6);
    EXPECT_TRUE(documentShows(2));
    EXPECT_NEAR(slider->progress(), 0.6, 0.005) << "the handle stays under the pointer while it is held";
    // One past the last pixel, 200, so the drag reaches the end of the bar and the last page,
    // index 4.
    test_support::dragTo(slider, QPoint(201, 9));
    settle();
    EXPECT_TRUE(documentShows(4)) << "the pages follow the drag live";
    test_support::dragTo(slider, QPoint(120, 9));
    settle();
    releaseAt(0.6);
    EXPECT_TRUE(documentShows(2));
    // Reports of the pages passed on the way may still arrive; the handle ends on the page shown.
    EXPECT_TRUE(waitFor([&] { return slider->progress() == 0.5; })) << slider->progress();

    // A page change from elsewhere (the layer's own PDF controls page through the client) moves the handle.
    client->nextPage();
    ASSERT_TRUE(documentShows(3));
    EXPECT_TRUE(waitFor([&] { return slider->progress() == 0.75; })) << slider->progress();
}

// With one page the number of intervals is zero, and with no pages there is no index to name; in
// both cases the handle has to return to 0 after the release, and only the single page gets a
// balloon.
TEST_F(PageSliderTest, OnePageAndNoPagesKeepTheHandleAtTheStart)
{
    auto const one = std::make_shared<CountedPages>(1);
    controller.setAdapter(one);
    EXPECT_EQ(balloonAt(0.9), QStringLiteral("1"));
    pressAt(0.9);
    EXPECT_EQ(one->current, 0);
    releaseAt(0.9);
    EXPECT_DOUBLE_EQ(slider->progress(), 0.0);

    auto const none = std::make_shared<CountedPages>(0);
    controller.setAdapter(none);
    EXPECT_TRUE(balloonAt(0.5).isEmpty());
    pressAt(0.5);
    releaseAt(0.5);
    EXPECT_DOUBLE_EQ(slider->progress(), 0.0);
}

TEST_F(PageSliderTest, AnEmptyAdapterTurnsTheBalloonOffAndTheSameAdapterTwiceConnectsOnce)
{
    auto const pages = std::make_shared<CountedPages>(5);
    pages->current = 1;
    // The handle takes its place from the adapter's current page at once, without a signal: index
    // 1 of 0 to 4 is 0.25.
    controller.setAdapter(pages);
    EXPECT_DOUBLE_EQ(slider->progress(), 0.25);
    int const listeners = pages->pageListeners();
    // A second connection to the same adapter would raise the listener count and handle each page
    // change twice.
    controller.setAdapter(pages);
    EXPECT_EQ(pages->pageListeners(), listeners);

    pages->current = 3;
    emit pages->currentPageChanged();
    settle();
    EXPECT_DOUBLE_EQ(slider->progress(), 0.75);

    // A null adapter must cut the connections to the old one, which the test still holds and which
    // could go on emitting.
    controller.setAdapter(nullptr);
    EXPECT_EQ(pages->pageListeners(), 0);
    EXPECT_TRUE(balloonAt(0.5).isEmpty());
    EXPECT_DOUBLE_EQ(slider->progress(), 0.75) << "the handle keeps its place";
}

TEST_F(PageSliderTest, APlacedSliderBelongsToItsParentAndOutlivesTheController)
{
    // QPointer turns null when its object is deleted, so it tells who owned the slider: a slider
    // with a parent stays with that parent, one without goes with its controller.
    QPointer<ui::tools::common::ProgressSlider> placed;
    {
        PageSliderController other;
        placed = other.view();
        placed->setParent(host.get());
    }
    EXPECT_TRUE(placed);
    QPointer<ui::tools::common::ProgressSlider> loose;
    {
        PageSliderController other;
        loose = other.view();
    }
    EXPECT_FALSE(loose);
}

} // namespace rows_test
