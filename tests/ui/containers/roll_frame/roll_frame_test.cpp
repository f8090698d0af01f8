#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/containers/roll_frame/roll_frame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using namespace std::chrono_literals;
using ui::containers::GeometryRule;
using ui::containers::RollFrame;
using ui::containers::RollOrientation;

// Content of a chosen size hint, painted in bands with a border, so that a picture shows how much of it the frame
// clips.
class Swatch : public QWidget
{
public:
    explicit Swatch(QSize hint, QWidget* parent = nullptr) : QWidget(parent), hint(hint) {}

    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return minimumHint; }
    bool hasHeightForWidth() const override { return heightPerWidth > 0; }
    int heightForWidth(int width) const override { return width > 0 ? heightPerWidth / width : -1; }

    QSize hint;
    QSize minimumHint;
    // Like wrapped text: the area stays the same whatever the width.
    int heightPerWidth = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int band = 0; band * 20 < width() + height(); ++band)
            painter.fillRect(QRect(band * 20, 0, 20, height()),
                             band % 2 ? QColor(0x2A, 0x6E, 0xB6) : QColor(0x3B, 0x91, 0x4C));
        painter.setPen(QColor(0xD0, 0x30, 0x30));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A content laid out by its own layout, whose rows the tests add while the frame is in or out.
class Rows : public QWidget
{
public:
    Rows()
    {
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        addRow();
    }

    void addRow()
    {
        auto* const row = new Swatch(QSize(150, 30), this);
        row->setFixedHeight(30);
        layout()->addWidget(row);
    }
};

class RollFrameTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        host->resize(320, 160);
    }
    void TearDown() override
    {
        host.reset();
        SteppedAnimations::TearDown();
    }

    // A frame whose owner gives it its size hint by hand on every request, as owners without a layout do. An owner
    // that sets the width of a vertical frame (the height of a horizontal one) itself takes only the rolling size.
    RollFrame* followedFrame(RollOrientation orientation, bool acrossToo = true)
    {
        auto* const frame = new RollFrame(orientation, host.get());
        bool const vertical = orientation == RollOrientation::Vertical;
        QObject::connect(frame, &RollFrame::needResize, frame, [frame, vertical, acrossToo] {
            QSize const hint = frame->sizeHint();
            int width = vertical && !acrossToo ? frame->width() : hint.width();
            int height = !vertical && !acrossToo ? frame->height() : hint.height();
            frame->resize(width < 0 ? frame->width() : width, height < 0 ? frame->height() : height);
        });
        return frame;
    }

    static int rolling(RollFrame const& frame, RollOrientation orientation)
    {
        QSize const hint = frame.sizeHint();
        return orientation == RollOrientation::Vertical ? hint.height() : hint.width();
    }

    // Lets what the widgets posted reach them, as the event loop would over its next rounds, without moving the
    // test's clock: a row added to a shown layout is shown later, and only then counts in the layout's size, which
    // posts a layout request of its own.
    static void deliverLayoutRequests()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<QWidget> host;
};

struct RollCase
{
    RollOrientation orientation;
    int durationMs;
    // The rolling size of a 200 x 80 content halfway out (from the new frame's 1 pixel) and halfway in.
    int halfwayOut;
    int halfwayIn;
    char const* name;
};

class RollFrameRolls : public RollFrameTest, public ::testing::WithParamInterface<RollCase>
{
};

TEST_P(RollFrameRolls, TheRollingSizeGrowsAndShrinksOverTheDurationWhileTheContentKeepsItsSize)
{
    RollCase const c = GetParam();
    bool const vertical = c.orientation == RollOrientation::Vertical;
    RollFrame* const frame = followedFrame(c.orientation);
    frame->setRollingDuration(c.durationMs);
    auto* const content = new Swatch(QSize(200, 80));
    frame->setWidget(content);
    host->show();
    QSignalSpy out(frame, &RollFrame::rolledOut);
    QSignalSpy in(frame, &RollFrame::rolledIn);
    QSignalSpy resizes(frame, &RollFrame::needResize);
    int const full = vertical ? 80 : 200;
    QSize const fullFrame(vertical ? 200 : full, vertical ? full : 80);

    EXPECT_TRUE(frame->isRolledIn());
    EXPECT_EQ(rolling(*frame, c.orientation), 1) << "a new frame stands at one pixel";
    EXPECT_FALSE(content->isVisible());

    frame->rollOut();
    EXPECT_TRUE(frame->isRolling());
    EXPECT_FALSE(frame->isRolledIn());
    EXPECT_FALSE(frame->isRolledOut());
    EXPECT_TRUE(content->isVisible());

    stepAt(1000 + c.durationMs / 2);
    EXPECT_EQ(rolling(*frame, c.orientation), c.halfwayOut);
    EXPECT_EQ(frame->size(), vertical ? QSize(200, c.halfwayOut) : QSize(c.halfwayOut, 80)) << "the owner followed";
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 80)) << "the content is clipped, not squeezed";
    EXPECT_GE(resizes.count(), 1);
    test_support::keepWidgetPicture(*host, QStringLiteral("%1_rolling_out").arg(c.name));

    stepAt(1000 + c.durationMs - 1);
    EXPECT_TRUE(frame->isRolling());
    EXPECT_EQ(out.count(), 0);
    stepAt(1000 + c.durationMs);
    EXPECT_EQ(frame->size(), fullFrame);
    EXPECT_TRUE(frame->isRolledOut());
    EXPECT_EQ(out.count(), 1);
    test_support::keepWidgetPicture(*host, QStringLiteral("%1_rolled_out").arg(c.name));

    qint64 const start = 2000;
    m_now = start;
    frame->rollIn();
    EXPECT_TRUE(frame->isRolling());
    EXPECT_FALSE(frame->isRolledOut());
    stepAt(start + c.durationMs / 2);
    EXPECT_EQ(rolling(*frame, c.orientation), c.halfwayIn);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 80));
    EXPECT_TRUE(content->isVisible());
    test_support::keepWidgetPicture(*host, QStringLiteral("%1_rolling_in").arg(c.name));

    stepAt(start + c.durationMs);
    EXPECT_EQ(rolling(*frame, c.orientation), 0);
    EXPECT_TRUE(frame->isRolledIn());
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
    EXPECT_FALSE(content->isVisible()) << "a rolled-in content is hidden";
    EXPECT_EQ(frame->minimumSizeHint(), frame->sizeHint());
}

INSTANTIATE_TEST_SUITE_P(AxesAndDurations, RollFrameRolls,
                         ::testing::Values(RollCase{RollOrientation::Vertical, 120, 40, 40, "vertical_120ms"},
                                           RollCase{RollOrientation::Horizontal, 120, 100, 100, "horizontal_120ms"},
                                           RollCase{RollOrientation::Vertical, 150, 40, 40, "vertical_150ms"},
                                           RollCase{RollOrientation::Horizontal, 150, 100, 100, "horizontal_150ms"},
                                           RollCase{RollOrientation::Vertical, 300, 40, 40, "vertical_300ms"},
                                           RollCase{RollOrientation::Horizontal, 300, 100, 100, "horizontal_300ms"}),
                         [](::testing::TestParamInfo<RollCase> const& info) { return info.param.name; });

TEST_F(RollFrameTest, AParentLayoutGivesTheFrameItsSizeOnEveryStep)
{
    auto* const layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const frame = new RollFrame(RollOrientation::Vertical);
    frame->setWidget(new Swatch(QSize(200, 80)));
    auto* const below = new Swatch(QSize(320, 20));
    layout->addWidget(frame);
    layout->addWidget(below);
    layout->addStretch();
    host->show();

    frame->rollOut();
    stepAt(1060);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame->height(), 40);
    EXPECT_EQ(below->y(), 40) << "what stands below moves with the roll";
    stepAt(1120);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame->height(), 80);
    EXPECT_EQ(below->y(), 80);
}

TEST_F(RollFrameTest, RepeatedAndReversedRequests)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    frame->setWidget(new Swatch(QSize(200, 81)));
    QSignalSpy out(frame, &RollFrame::rolledOut);
    QSignalSpy in(frame, &RollFrame::rolledIn);

    // A second roll out neither restarts nor slows the one under way.
    frame->rollOut();
    stepAt(1060);
    frame->rollOut();
    stepAt(1120);
    EXPECT_EQ(frame->sizeHint().height(), 81);
    EXPECT_TRUE(frame->isRolledOut());
    EXPECT_EQ(out.count(), 1);

    // Turned around halfway in: back out from where it stands, over a whole duration, and only the last roll
    // reports its end.
    m_now = 2000;
    frame->rollIn();
    stepAt(2060);
    EXPECT_EQ(frame->sizeHint().height(), 40);
    frame->rollOut();
    stepAt(2120);
    EXPECT_EQ(frame->sizeHint().height(), 60);
    stepAt(2180);
    EXPECT_EQ(frame->sizeHint().height(), 81);
    EXPECT_EQ(in.count(), 0);
    EXPECT_EQ(out.count(), 2);

    m_now = 3000;
    frame->rollIn();
    stepAt(3120);
    EXPECT_EQ(in.count(), 1);
    // Already in: nothing moves and nothing is reported.
    QSignalSpy resizes(frame, &RollFrame::needResize);
    frame->rollIn();
    EXPECT_FALSE(frame->isRolling());
    stepAt(3300);
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(resizes.count(), 0);
    EXPECT_TRUE(frame->isRolledIn());
}

TEST_F(RollFrameTest, ANewFramesFirstRollInGoesFromOnePixelToNothingAndIsReported)
{
    RollFrame* const frame = followedFrame(RollOrientation::Horizontal);
    frame->setWidget(new Swatch(QSize(200, 80)));
    EXPECT_EQ(frame->sizeHint(), QSize(1, 80));
    QSignalSpy in(frame, &RollFrame::rolledIn);
    frame->rollIn();
    EXPECT_TRUE(frame->isRolling());
    stepAt(1120);
    EXPECT_EQ(frame->sizeHint(), QSize(0, 80));
    EXPECT_EQ(in.count(), 1);
}

TEST_F(RollFrameTest, WithoutContentTheFrameRollsToNoPreference)
{
    for (RollOrientation orientation : {RollOrientation::Vertical, RollOrientation::Horizontal}) {
        RollFrame frame(orientation);
        EXPECT_FALSE(frame.hasWidget());
        QSignalSpy out(&frame, &RollFrame::rolledOut);
        m_now = 1000;
        frame.rollOut();
        stepAt(1060);
        EXPECT_EQ(rolling(frame, orientation), 0) << "halfway from 1 to -1";
        stepAt(1120);
        EXPECT_EQ(frame.sizeHint(), QSize(-1, -1));
        EXPECT_EQ(out.count(), 1);
        EXPECT_TRUE(frame.isRolledOut());
    }
}

TEST_F(RollFrameTest, AJumpOutLandsAtOnceWithoutTheEndSignal)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    auto* const content = new Swatch(QSize(200, 80));
    frame->setWidget(content);
    host->show();
    QSignalSpy out(frame, &RollFrame::rolledOut);
    QSignalSpy resizes(frame, &RollFrame::needResize);
    frame->rollOut(true);
    EXPECT_EQ(frame->sizeHint(), QSize(200, 80));
    EXPECT_EQ(frame->size(), QSize(200, 80));
    EXPECT_EQ(resizes.count(), 1);
    EXPECT_TRUE(frame->isRolledOut());
    EXPECT_TRUE(content->isVisible());
    stepAt(1500);
    EXPECT_EQ(out.count(), 0);
}

struct ContentCase
{
    char const* name;
    QSize hint;
    QSize minimumHint;
    QSize minimum;
    QSize maximum;
    int heightPerWidth;
    QSize laidOut;
};

TEST_F(RollFrameTest, TheContentIsLaidOutAtTheLargestOfItsHintsWithinItsMaximum)
{
    int const unbounded = QWIDGETSIZE_MAX;
    ContentCase const cases[] = {
        {"size hint", {120, 40}, {}, {}, {unbounded, unbounded}, 0, {120, 40}},
        {"minimum size hint above the hint", {120, 40}, {160, 60}, {}, {unbounded, unbounded}, 0, {160, 60}},
        {"minimum size above the hint", {120, 40}, {}, {150, 50}, {unbounded, unbounded}, 0, {150, 50}},
        {"maximum below the hint", {120, 40}, {}, {}, {100, 30}, 0, {100, 30}},
        {"height for its width", {100, 20}, {}, {}, {unbounded, unbounded}, 5000, {100, 50}},
        {"height for width within the maximum", {100, 20}, {}, {}, {unbounded, 45}, 5000, {100, 45}},
    };
    for (ContentCase const& c : cases) {
        SCOPED_TRACE(c.name);
        for (RollOrientation orientation : {RollOrientation::Vertical, RollOrientation::Horizontal}) {
            RollFrame frame(orientation);
            auto* const content = new Swatch(c.hint);
            content->minimumHint = c.minimumHint;
            content->heightPerWidth = c.heightPerWidth;
            if (c.minimum.isValid())
                content->setMinimumSize(c.minimum);
            content->setMaximumSize(c.maximum);
            frame.setWidget(content);
            frame.rollOut(true);
            EXPECT_EQ(content->geometry(), QRect(QPoint(0, 0), c.laidOut));
            if (orientation == RollOrientation::Vertical)
                EXPECT_EQ(frame.sizeHint(), c.laidOut);
            else
                EXPECT_EQ(frame.sizeHint().width(), c.laidOut.width());
        }
    }
}

TEST_F(RollFrameTest, ARolledInContentGrowsUnseenAndIsTakenAtTheNextRollOut)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    auto* const rows = new Rows;
    frame->setWidget(rows);
    host->show();
    frame->rollOut();
    stepAt(1120);
    ASSERT_EQ(frame->sizeHint().height(), 30);
    m_now = 2000;
    frame->rollIn();
    stepAt(2120);
    ASSERT_TRUE(frame->isRolledIn());

    QSignalSpy resizes(frame, &RollFrame::needResize);
    rows->addRow();
    rows->addRow();
    deliverLayoutRequests();
    stepAt(2500);
    EXPECT_EQ(resizes.count(), 0);
    EXPECT_EQ(frame->sizeHint().height(), 0);
    EXPECT_FALSE(frame->isRolling());

    m_now = 3000;
    frame->rollOut();
    stepAt(3120);
    EXPECT_EQ(frame->sizeHint().height(), 90);
    EXPECT_EQ(rows->geometry(), QRect(0, 0, 150, 90));
}

TEST_F(RollFrameTest, ARolledOutFrameFollowsItsContentWithTheSameRoll)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    frame->setRollingDuration(150ms);
    auto* const rows = new Rows;
    frame->setWidget(rows);
    host->show();
    frame->rollOut();
    stepAt(1150);
    QSignalSpy out(frame, &RollFrame::rolledOut);

    m_now = 2000;
    rows->addRow();
    rows->addRow();
    deliverLayoutRequests();
    EXPECT_TRUE(frame->isRolling());
    EXPECT_EQ(rows->geometry(), QRect(0, 0, 150, 90)) << "laid out at once; only the frame rolls";
    stepAt(2075);
    EXPECT_EQ(frame->sizeHint().height(), 60);
    EXPECT_EQ(frame->height(), 60);
    stepAt(2150);
    EXPECT_EQ(frame->height(), 90);
    EXPECT_EQ(out.count(), 1);
}

TEST_F(RollFrameTest, FollowFrameLaysTheContentAcrossTheFrame)
{
    // Vertical: as wide as the frame, as high as that width needs; a narrower frame rolls to the taller content.
    RollFrame* const frame = followedFrame(RollOrientation::Vertical, false);
    frame->setGeometryRule(GeometryRule::FollowFrame);
    auto* const text = new Swatch(QSize(100, 10));
    text->heightPerWidth = 20000;
    frame->setWidget(text);
    frame->resize(400, 1);
    host->show();
    frame->rollOut();
    stepAt(1120);
    EXPECT_EQ(text->geometry(), QRect(0, 0, 400, 50));
    EXPECT_EQ(frame->size(), QSize(400, 50));

    m_now = 2000;
    frame->resize(200, frame->height());
    EXPECT_EQ(text->geometry(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(frame->isRolling());
    stepAt(2060);
    EXPECT_EQ(frame->height(), 75);
    stepAt(2120);
    EXPECT_EQ(frame->size(), QSize(200, 100));
    test_support::keepWidgetPicture(*host, QStringLiteral("follow_frame_narrowed"));

    // While in, a resize only marks the content for the next roll out.
    m_now = 3000;
    frame->rollIn();
    stepAt(3120);
    frame->resize(100, frame->height());
    EXPECT_EQ(text->width(), 200);
    m_now = 4000;
    frame->rollOut();
    EXPECT_EQ(text->geometry(), QRect(0, 0, 100, 200));
    stepAt(4120);
    EXPECT_EQ(frame->height(), 200);

    // Horizontal: as high as the frame, its own preferred width.
    RollFrame* const side = followedFrame(RollOrientation::Horizontal, false);
    side->setGeometryRule(GeometryRule::FollowFrame);
    auto* const swatch = new Swatch(QSize(120, 30));
    side->setWidget(swatch);
    side->resize(1, 70);
    m_now = 5000;
    side->rollOut();
    stepAt(5120);
    EXPECT_EQ(swatch->geometry(), QRect(0, 0, 120, 70));
    EXPECT_EQ(side->size(), QSize(120, 70));
}

TEST_F(RollFrameTest, ChangingTheRuleLaysOutAtOnceWhileOutAndAtTheNextRollWhileIn)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical, false);
    auto* const content = new Swatch(QSize(120, 40));
    frame->setWidget(content);
    frame->resize(300, 1);
    frame->rollOut();
    stepAt(1120);
    ASSERT_EQ(content->geometry(), QRect(0, 0, 120, 40));

    frame->setGeometryRule(GeometryRule::FollowFrame);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 40));
    EXPECT_FALSE(frame->isRolling()) << "the rule alone starts no roll";

    m_now = 2000;
    frame->rollIn();
    stepAt(2120);
    frame->setGeometryRule(GeometryRule::NaturalSize);
    EXPECT_EQ(content->width(), 300);
    frame->rollOut();
    EXPECT_EQ(content->geometry(), QRect(0, 0, 120, 40));
}

TEST_F(RollFrameTest, ReplacedAndDeletedContent)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    auto* const first = new Rows;
    frame->setWidget(first);
    host->show();
    frame->rollOut();
    stepAt(1120);

    // While out, a new content is shown and laid out at once, and the frame rolls to it.
    m_now = 2000;
    auto* const second = new Swatch(QSize(180, 90));
    frame->setWidget(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->parentWidget(), frame);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 180, 90));
    stepAt(2120);
    EXPECT_EQ(frame->sizeHint(), QSize(180, 90));
    EXPECT_EQ(first->parentWidget(), frame) << "the old content is forgotten, not reparented";

    // The forgotten content no longer moves the frame.
    first->addRow();
    deliverLayoutRequests();
    EXPECT_FALSE(frame->isRolling());

    // Content its owner deletes leaves a frame without content.
    delete second;
    EXPECT_FALSE(frame->hasWidget());
    m_now = 3000;
    frame->rollIn();
    stepAt(3120);
    frame->rollOut();
    stepAt(3240);
    EXPECT_EQ(frame->sizeHint(), QSize(-1, -1));

    // Null just clears the content.
    frame->setWidget(first);
    EXPECT_TRUE(frame->hasWidget());
    frame->setWidget(nullptr);
    EXPECT_FALSE(frame->hasWidget());
    EXPECT_EQ(first->parentWidget(), frame);
}

TEST_F(RollFrameTest, ANewDurationAppliesFromTheNextRoll)
{
    RollFrame* const frame = followedFrame(RollOrientation::Vertical);
    EXPECT_EQ(frame->rollingDuration(), 120ms);
    frame->setWidget(new Swatch(QSize(200, 80)));
    QSignalSpy out(frame, &RollFrame::rolledOut);
    QSignalSpy in(frame, &RollFrame::rolledIn);
    frame->rollOut();
    stepAt(1060);
    frame->setRollingDuration(300);
    EXPECT_EQ(frame->rollingDuration(), 300ms);
    stepAt(1120);
    EXPECT_EQ(out.count(), 1);

    m_now = 2000;
    frame->rollIn();
    stepAt(2150);
    EXPECT_EQ(frame->sizeHint().height(), 40);
    stepAt(2299);
    EXPECT_EQ(in.count(), 0);
    stepAt(2300);
    EXPECT_EQ(in.count(), 1);
}

} // namespace
