// The PDF control over a real PDF layer: the page panel and its counter, the wheel, the Ctrl-drag, the layer's zoom
// and turn, the scroll bar and its thumb, documents that fail, and a layer that goes while the pointer is over it.

#include "tests/support/test_main.h"
#include "tests/ui/video/pdf/documents_fixture.h"
#include "ui/video/pdf/pdf_control.h"
#include "ui/video/pdf/scroll_bar.h"
#include "ui/video/pdf/scroll_thumb.h"

#include <QApplication>
#include <QImage>

#include <cmath>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using documents_fixture::pageColour;
using ui::video::PdfControl;

class PdfControls : public documents_fixture::DocumentsTest
{
public:
    // A PDF of that many pages on the layer, with its control shown over it.
    PdfControl* pdfOf(int pages)
    {
        EXPECT_TRUE(showPdf(pages));
        PdfControl* const control = makeControl<PdfControl>(layerId);
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
        return control;
    }

    core::facade::Layers::DocumentView documentView() const
    {
        auto const view = layers().documentView(layerId);
        EXPECT_TRUE(view);
        return view.value_or(core::facade::Layers::DocumentView());
    }

    // The layer's zoom set as the transform balloon sets it, and the document's scale once it has followed.
    double zoomTo(float zoom)
    {
        core::facade::LayerTransformInfo transform = layers().layer(layerId)->transform;
        transform.scale = zoom;
        EXPECT_TRUE(layers().setTransform(layerId, transform));
        settle(50);
        return documentView().scale;
    }

    ui::video::ScrollBar* barOf(PdfControl* control) const { return control->findChild<ui::video::ScrollBar*>(); }

    // The first row of the bar's picture that the thumb paints; -1 for none.
    static int thumbTop(QWidget* bar)
    {
        QImage const picture = test_support::paintedAlone(*bar);
        for (int row = 0; row < picture.height(); ++row)
            for (int column = 0; column < picture.width(); ++column)
                if (qAlpha(picture.pixel(column, row)) > 40)
                    return row;
        return -1;
    }
};

// Twelve pages on the first: 1/12; next gives 2/12 and page 2 in the live picture; previous goes back; the panel
// shows while the pointer is over the layer and hides when it leaves.
TEST_F(PdfControls, PagesThroughTheDocument)
{
    PdfControl* const control = pdfOf(12);
    EXPECT_EQ(control->geometry(), view->rect()) << "the control covers the layer";
    EXPECT_EQ(counterOf(control), QStringLiteral("1/12"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return documents_fixture::near(liveColourAt(0.5, 0.5), pageColour(0)); }, 10000))
        << "page 1 in the frame";

    ASSERT_TRUE(pointAt(screen(0.5, 0.3)));
    std::vector<ui::controls::IconedButton*> buttons = buttonsOf(control);
    ASSERT_EQ(buttons.size(), 2u);
    QWidget* const panel = buttons[0]->parentWidget();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_LE(panel->geometry().bottom(), control->height() - ui::helpers::considerDpiY(16)) << "above the bottom";
    EXPECT_NEAR(panel->geometry().center().x(), control->width() / 2, 1) << "centred across the layer";

    ASSERT_TRUE(clickAt(centreOf(buttons[1])));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("2/12"); }));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return documents_fixture::near(liveColourAt(0.5, 0.5), pageColour(1)); }, 10000))
        << "page 2 in the frame";
    EXPECT_EQ(layers().currentPage(layerId), 1);

    ASSERT_TRUE(clickAt(centreOf(buttons[0])));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("1/12"); }));
    // Past the double-click time, so that the next press is a click of its own.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(clickAt(centreOf(buttons[0])));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("1/12"); }));
    EXPECT_EQ(layers().currentPage(layerId), 0) << "back from the first page stays on it";

    ASSERT_TRUE(pointAt(view->mapToGlobal(QPoint(-20, -20))));
    EXPECT_FALSE(panel->isVisible()) << "the pointer left the layer";
    ASSERT_TRUE(pointAt(screen(0.4, 0.4)));
    EXPECT_TRUE(panel->isVisible());
}

// The wheel scrolls the document only with no key held; with one, the turn goes to what lies under the control.
struct WheelCase
{
    char const* name;
    QStringList keys;
    bool scrolls;
};

class PdfWheel : public PdfControls, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(PdfWheel, ScrollsWithoutAKeyAndLeavesTheRest)
{
    PdfControl* const control = pdfOf(12);
    int const top = documentView().viewRect.top();
    ASSERT_TRUE(wheelAt(screen(0.5, 0.3), true, GetParam().keys));
    ASSERT_TRUE(wheelAt(screen(0.5, 0.3), true, GetParam().keys));
    settle(50);
    int const moved = documentView().viewRect.top() - top;
    if (GetParam().scrolls) {
        EXPECT_EQ(moved, 240) << "two notches of 120 down the document";
        EXPECT_EQ(view->wheels, 0);
        ASSERT_TRUE(wheelAt(screen(0.5, 0.3), false));
        EXPECT_EQ(documentView().viewRect.top() - top, 120) << "and one back up";
    } else {
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(view->wheels, 2) << "the turns reach the widget under the control";
    }
    EXPECT_TRUE(control->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, PdfWheel,
                         ::testing::Values(WheelCase{"NoKey", {}, true}, WheelCase{"Ctrl", {"ctrl"}, false},
                                           WheelCase{"Shift", {"shift"}, false}, WheelCase{"Alt", {"alt"}, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// A drag pans the document only with Ctrl alone held and only while it is zoomed in; the document follows the
// pointer: a drag left and up moves the view right and down by the drag's share of the view.
struct DragCase
{
    char const* name;
    float zoom;
    QStringList keys;
    bool pans;
};

class PdfDrag : public PdfControls, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(PdfDrag, PansOnlyWithCtrlWhileZoomed)
{
    PdfControl* const control = pdfOf(12);
    ASSERT_TRUE(pointAt(screen(0.5, 0.5)));
    zoomTo(GetParam().zoom);
    QRect const before = documentView().viewRect;
    QPoint const from = screen(0.6, 0.6);
    QPoint const to = from - QPoint(control->width() / 8, control->height() / 8);
    ASSERT_TRUE(dragWith(from, to, GetParam().keys));
    settle(50);
    QRect const after = documentView().viewRect;
    if (GetParam().pans) {
        EXPECT_NEAR(after.left() - before.left(), before.width() / 8, 3);
        EXPECT_NEAR(after.top() - before.top(), before.height() / 8, 3);
    } else {
        EXPECT_EQ(after.topLeft(), before.topLeft());
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, PdfDrag,
                         ::testing::Values(DragCase{"CtrlZoomedIn", 4.0f, {"ctrl"}, true},
                                           DragCase{"CtrlUnzoomed", 1.0f, {"ctrl"}, false},
                                           DragCase{"NoKeyZoomedIn", 4.0f, {}, false},
                                           DragCase{"CtrlShiftZoomedIn", 4.0f, {"ctrl", "shift"}, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// The layer's zoom 1, 2.5 and 4 give the document's smallest, middle and largest scale; its turn reaches the
// document.
TEST_F(PdfControls, TheLayersZoomAndTurnBecomeTheDocuments)
{
    pdfOf(3);
    struct Zoom
    {
        float zoom;
        double share;
    };
    for (Zoom const step : {Zoom{4.0f, 1.0}, Zoom{2.5f, 0.5}, Zoom{1.0f, 0.0}}) {
        SCOPED_TRACE(step.zoom);
        double const scale = zoomTo(step.zoom);
        core::facade::Layers::DocumentView const shown = documentView();
        EXPECT_NEAR(scale, shown.minScale + (shown.maxScale - shown.minScale) * step.share, 1e-9);
    }
    ASSERT_TRUE(layers().rotateRight(layerId));
    settle(50);
    EXPECT_EQ(documentView().rotation, 1);
    ASSERT_TRUE(layers().rotateLeft(layerId));
    settle(50);
    EXPECT_EQ(documentView().rotation, 0);
}

// A layer half as high gives the document's view half the height, and the control follows the layer's rectangle.
TEST_F(PdfControls, FollowsTheLayersRectangle)
{
    PdfControl* const control = pdfOf(3);
    int const full = documentView().viewRect.height();
    ASSERT_TRUE(layers().setGeometry(layerId, QRectF(0.5, 0.5, 0.5, 0.5)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->x() == view->width() / 2; }));
    EXPECT_EQ(control->geometry(), QRect(view->width() / 2, view->height() / 2, view->width() / 2, view->height() / 2));
    EXPECT_EQ(documentView().viewRect.height(), full / 2);
    ui::video::ScrollBar* const bar = barOf(control);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().right(), control->width() - ui::helpers::considerDpiX(10) + 2);
}

// Pressing on the bar below the thumb brings the thumb's centre under the pointer; the thumb follows the wheel.
TEST_F(PdfControls, TheScrollBarJumpsToThePointerAndFollowsTheView)
{
    PdfControl* const control = pdfOf(12);
    ui::video::ScrollBar* const bar = barOf(control);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    core::facade::Layers::DocumentView const opened = documentView();
    auto const start = ui::video::pdf::scrollThumb(opened.viewRect, opened.documentHeight, bar->height(),
                                                   ui::helpers::considerDpiY(15.0));
    ASSERT_TRUE(start);
    EXPECT_NEAR(thumbTop(bar), start->top, 1) << "painted where the view lies";
    EXPECT_LT(start->top, bar->height() / 4);

    int const target = bar->height() * 3 / 4;
    ASSERT_TRUE(clickAt(bar->mapToGlobal(QPoint(bar->width() / 2, target))));
    settle(50);
    core::facade::Layers::DocumentView const shown = documentView();
    auto const thumb = ui::video::pdf::scrollThumb(shown.viewRect, shown.documentHeight, bar->height(),
                                                   ui::helpers::considerDpiY(15.0));
    ASSERT_TRUE(thumb);
    EXPECT_NEAR(thumb->top + thumb->length / 2, target, 2) << "the thumb's centre under the pointer";
    EXPECT_EQ(view->presses, 0) << "the bar keeps its press";

    // Twenty notches up scroll the view back by 2400 document pixels; the painted thumb goes up with it.
    int const before = thumbTop(bar);
    for (int notch = 0; notch < 20; ++notch)
        ASSERT_TRUE(wheelAt(screen(0.3, 0.3), false));
    settle(100);
    EXPECT_EQ(documentView().viewRect.top(), shown.viewRect.top() - 2400);
    EXPECT_LT(thumbTop(bar), before) << "repainted at the new view";
}

// A layer so short that the bar has no height shows no thumb, and pressing there scrolls nothing.
TEST_F(PdfControls, ABarWithoutHeightHasNoThumb)
{
    PdfControl* const control = pdfOf(12);
    // A 32nd of the 360-pixel view: 11 pixels, less than the bar's margins above and below.
    ASSERT_TRUE(layers().setGeometry(layerId, QRectF(0, 0.25, 1, 1.0 / 32)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->height() == 11; }));
    ui::video::ScrollBar* const bar = barOf(control);
    EXPECT_EQ(bar->height(), 0);
    EXPECT_EQ(thumbTop(bar), -1);
    int const top = documentView().viewRect.top();
    ASSERT_TRUE(clickAt(control->mapToGlobal(QPoint(bar->x() + 2, 6))));
    EXPECT_EQ(documentView().viewRect.top(), top);
}

// Documents that fail, other sources and no layer leave the control hidden, its wheel and drags with nothing to do.
struct FailureCase
{
    char const* name;
    std::function<bool(PdfControls&)> place;
};

class PdfFailures : public PdfControls, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PdfFailures, LeaveTheControlHidden)
{
    ASSERT_TRUE(GetParam().place(*this));
    PdfControl* const control = makeControl<PdfControl>(layerId);
    settle(100);
    EXPECT_FALSE(control->isVisible());
    ASSERT_TRUE(wheelAt(screen(0.5, 0.5), true));
    EXPECT_EQ(view->wheels, 1) << "the wheel reaches the widget under it";
}

FailureCase const kFailures[] = {
    {"DamagedFile",
     [](PdfControls& t) {
         QFile damaged(t.file("damaged.pdf"));
         if (!damaged.open(QIODevice::WriteOnly))
             return false;
         damaged.write("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << /Root 1 0 R");
         damaged.close();
         return t.show(QSharedPointer<documents_fixture::info::PdfInfo>::create(t.file("damaged.pdf")));
     }},
    {"TruncatedFile",
     [](PdfControls& t) {
         if (!test_support::writeTestPdf(t.file("whole.pdf"), {test_support::a4PortraitPoints}))
             return false;
         QFile whole(t.file("whole.pdf"));
         if (!whole.open(QIODevice::ReadOnly))
             return false;
         QFile cut(t.file("cut.pdf"));
         if (!cut.open(QIODevice::WriteOnly))
             return false;
         cut.write(whole.read(whole.size() / 3));
         cut.close();
         return t.show(QSharedPointer<documents_fixture::info::PdfInfo>::create(t.file("cut.pdf")));
     }},
    {"PasswordFile",
     [](PdfControls& t) {
         return test_support::writeTestPdf(t.file("open.pdf"), {test_support::a4PortraitPoints}) &&
                test_support::writeLockedCopy(t.file("open.pdf"), t.file("locked.pdf")) &&
                t.show(QSharedPointer<documents_fixture::info::PdfInfo>::create(t.file("locked.pdf")));
     }},
    {"Colour",
     [](PdfControls& t) {
         return t.show(QSharedPointer<documents_fixture::info::BlankInfo>::create(QColor(Qt::darkGreen)));
     }},
    {"NothingPlayed", [](PdfControls&) { return true; }},
};

INSTANTIATE_TEST_SUITE_P(Sources, PdfFailures, ::testing::ValuesIn(kFailures),
                         [](auto const& info) { return std::string(info.param.name); });

// The layer's next item is a colour: the control hides; a PDF again shows it; unbinding hides it.
TEST_F(PdfControls, FollowsTheLayersSource)
{
    PdfControl* const control = pdfOf(2);
    ASSERT_TRUE(show(QSharedPointer<documents_fixture::info::BlankInfo>::create(QColor(Qt::darkBlue))));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !control->isVisible(); }));
    ASSERT_TRUE(showPdf(4));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
    EXPECT_EQ(counterOf(control), QStringLiteral("1/4")) << "the new document's pages";
    control->setLayer(0);
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(control->layer(), 0);
}

// Built without facades, the control shows nothing and binds nothing.
TEST_F(PdfControls, WithoutFacadesShowsNothing)
{
    ASSERT_TRUE(showPdf(2));
    PdfControl control(view.get(), nullptr);
    control.setLayer(layerId);
    control.updatePosition();
    settle(50);
    EXPECT_FALSE(control.isVisible());
    EXPECT_EQ(control.layer(), 0);
}

// The layer goes while the pointer is over it: the control hides and lets go of it; the wheel, drags and clicks
// there then reach the widget below.
TEST_F(PdfControls, ALayerGoneWhileHovered)
{
    PdfControl* const control = pdfOf(3);
    ASSERT_TRUE(pointAt(screen(0.5, 0.4)));
    ASSERT_TRUE(buttonsOf(control).front()->parentWidget()->isVisible());
    QPoint const next = centreOf(buttonsOf(control).back());
    ASSERT_TRUE(pointAt(next));
    // A scene keeps one layer at least: another, out of the way, stays.
    int const other = layers().addLayer(scene->id());
    ASSERT_TRUE(layers().setGeometry(other, QRectF(0.9, 0.9, 0.1, 0.1)));
    layer.reset();
    ASSERT_TRUE(layers().removeLayer(layerId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !control->isVisible(); }));
    EXPECT_EQ(control->layer(), 0);
    ASSERT_TRUE(clickAt(next));
    ASSERT_TRUE(wheelAt(screen(0.5, 0.4), true));
    ASSERT_TRUE(dragWith(screen(0.5, 0.5), screen(0.4, 0.4), {"ctrl"}));
    EXPECT_EQ(view->wheels, 1);
    EXPECT_EQ(view->presses, 2);
}

// The thumb's place and length along the bar, and the jump to the pointer; a document or a bar without height
// gives neither.
struct ThumbCase
{
    char const* name;
    QRect view;
    int documentHeight;
    double barHeight;
    bool thumb;
    double top;
    double length;
};

class ScrollThumb : public ::testing::TestWithParam<ThumbCase>
{
};

TEST_P(ScrollThumb, LiesOnTheBar)
{
    ThumbCase const& c = GetParam();
    auto const thumb = ui::video::pdf::scrollThumb(c.view, c.documentHeight, c.barHeight, 15);
    auto const jump = ui::video::pdf::jumpDistance(c.view, c.documentHeight, c.barHeight, 15, 50);
    ASSERT_EQ(thumb.has_value(), c.thumb);
    EXPECT_EQ(jump.has_value(), c.thumb);
    if (!thumb)
        return;
    EXPECT_DOUBLE_EQ(thumb->top, c.top);
    EXPECT_DOUBLE_EQ(thumb->length, c.length);
}

INSTANTIATE_TEST_SUITE_P(Views, ScrollThumb,
                         ::testing::Values(
                             // The whole document in view: the thumb fills the bar.
                             ThumbCase{"WholeDocument", QRect(0, 0, 100, 500), 400, 200, true, 0, 200},
                             // A hundredth of the document: the shortest thumb, not two pixels.
                             ThumbCase{"HundredTimesTaller", QRect(0, 0, 100, 100), 10000, 200, true, 0, 15},
                             ThumbCase{"HalfWayDown", QRect(0, 500, 100, 250), 1000, 200, true, 100, 50},
                             // A view past the end keeps the thumb on the bar.
                             ThumbCase{"PastTheEnd", QRect(0, 990, 100, 250), 1000, 200, true, 150, 50},
                             ThumbCase{"BarShorterThanTheShortestThumb", QRect(0, 0, 100, 10), 10000, 8, true, 0, 8},
                             ThumbCase{"NoDocumentHeight", QRect(0, 0, 100, 100), 0, 200, false, 0, 0},
                             ThumbCase{"NegativeDocumentHeight", QRect(0, 0, 100, 100), -5, 200, false, 0, 0},
                             ThumbCase{"NoBarHeight", QRect(0, 0, 100, 100), 1000, 0, false, 0, 0},
                             ThumbCase{"NegativeBarHeight", QRect(0, 0, 100, 100), 1000, -4, false, 0, 0}),
                         [](auto const& info) { return std::string(info.param.name); });

// Pressing below the thumb: the view moves down by the distance that brings the thumb's centre to the pointer.
TEST(ScrollJump, BringsTheThumbsCentreToThePointer)
{
    QRect const view(0, 0, 100, 100);
    // Thumb 0..20 on a bar of 200 for a document of 1000; the pointer at 150: the centre 10 must go to 150.
    auto const distance = ui::video::pdf::jumpDistance(view, 1000, 200, 15, 150);
    ASSERT_TRUE(distance);
    EXPECT_EQ(*distance, -700);
    EXPECT_EQ(ui::video::pdf::jumpDistance(view, 1000, 200, 15, 0), 0) << "at the thumb's top";
}

} // namespace
