#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/controls/running_text_label.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/animation_manager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::RunningTextLabel;

QString const runningLongText = QStringLiteral("The playlist item with a name far wider than its label");
QString const runningShortText = QStringLiteral("Short");

// The text's full width on one line in the label's default font, which sets how long a pass takes.
int runningTextWidth(QString const& text)
{
    return QFontMetrics(ui::fonts::widgetTitle(9))
        .boundingRect(QRect(0, 0, 4800, 4800), Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop, text)
        .width();
}

class RunningTextLabelTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        label = std::make_unique<RunningTextLabel>();
        label->resize(120, 20);
        label->show();
    }

    void TearDown() override
    {
        label.reset();
        SteppedAnimations::TearDown();
    }

    // The label hears of the position's steps through queued connections.
    void stepTo(qint64 now)
    {
        stepAt(now);
        QApplication::processEvents();
    }

    QImage picture() { return test_support::paintedAlone(*label); }
    QTimer* pauseTimer() const { return label->findChild<QTimer*>(QStringLiteral("pauseTimer")); }
    static bool animating() { return ui::helpers::animation::AnimationManager::instance()->isTimerActive(); }

    // The pause timer is fired by hand: the event loop's timers are not waited for.
    void endPause()
    {
        ASSERT_TRUE(pauseTimer()->isActive());
        EXPECT_EQ(pauseTimer()->interval(), 1500);
        EXPECT_TRUE(pauseTimer()->isSingleShot());
        pauseTimer()->stop();
        QMetaObject::invokeMethod(pauseTimer(), "timeout");
    }

    // A label with the long text inside a shown parent, for what its parent's view of it decides.
    static RunningTextLabel* shownInside(QWidget& parent)
    {
        parent.resize(200, 40);
        auto* const child = new RunningTextLabel(&parent);
        child->setGeometry(0, 0, 120, 20);
        child->setText(runningLongText);
        parent.show();
        QApplication::processEvents();
        return child;
    }

    std::unique_ptr<RunningTextLabel> label;
};

// At 48 pixels a second a pass takes the text's width times 1000 / 48 ms; the text glides to its end, pauses,
// glides back through the same places and comes to rest at its beginning.
TEST_F(RunningTextLabelTest, GlidesToTheEndPausesAndGlidesBack)
{
    label->setText(runningLongText);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    ASSERT_GT(runningTextWidth(runningLongText), 2 * label->width()) << "the text must overflow the label";
    QImage const atStart = picture();

    qint64 const start = m_now;
    label->run();
    stepTo(start + pass / 2);
    QImage const halfway = picture();
    EXPECT_NE(halfway, atStart);
    test_support::keepPicture(halfway, QStringLiteral("running_text_label_halfway"));
    stepTo(start + pass - 20);
    EXPECT_FALSE(pauseTimer()->isActive()) << "the pass is not over 20 ms before its end";
    stepTo(start + pass);
    QImage const atEnd = picture();
    EXPECT_NE(atEnd, halfway);
    test_support::keepPicture(atEnd, QStringLiteral("running_text_label_at_the_end"));
    EXPECT_FALSE(animating()) << "still during the pause";

    endPause();
    qint64 const back = m_now;
    EXPECT_EQ(picture(), atEnd) << "the way back starts at the end";
    stepTo(back + pass / 2);
    EXPECT_EQ(picture(), halfway) << "half way back is where half way there was";
    stepTo(back + pass);
    EXPECT_EQ(picture(), atStart);

    // And on again, forwards.
    endPause();
    stepTo(m_now + pass / 2);
    EXPECT_EQ(picture(), halfway);
}

// A text that fits has nothing to show by moving, but its passes and pauses alternate all the same.
TEST_F(RunningTextLabelTest, AFittingTextStaysButThePassesGoOn)
{
    label->setText(runningShortText);
    ASSERT_LT(runningTextWidth(runningShortText), label->width());
    int const pass = runningTextWidth(runningShortText) * 1000 / 48;
    QImage const still = picture();
    label->run();
    stepTo(m_now + pass / 2);
    EXPECT_EQ(picture(), still);
    EXPECT_FALSE(pauseTimer()->isActive());
    stepTo(m_now + pass);
    EXPECT_EQ(picture(), still);
    endPause();
    EXPECT_TRUE(animating()) << "the pass back runs";
    stepTo(m_now + pass);
    EXPECT_EQ(picture(), still);
    EXPECT_TRUE(pauseTimer()->isActive());
}

// Stopping brings the text back to its beginning at once; a stop during the pause leaves nothing to come.
TEST_F(RunningTextLabelTest, StopReturnsToTheBeginningAndEndsThePasses)
{
    label->setText(runningLongText);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    QImage const atStart = picture();

    label->run();
    stepTo(m_now + pass / 3);
    label->stop();
    QApplication::processEvents();
    EXPECT_EQ(picture(), atStart) << "stopped during a pass";
    EXPECT_FALSE(animating());
    EXPECT_FALSE(pauseTimer()->isActive());

    label->run();
    stepTo(m_now + pass);
    ASSERT_TRUE(pauseTimer()->isActive());
    label->stop();
    QApplication::processEvents();
    EXPECT_FALSE(pauseTimer()->isActive()) << "no pass follows the pause";
    QMetaObject::invokeMethod(pauseTimer(), "timeout");
    EXPECT_FALSE(animating()) << "a late end of the pause finds the label stopped";
    stepTo(m_now + pass);
    EXPECT_EQ(picture(), atStart);
}

// Running again soon after a stop starts one clean pass: neither the stopped pass's end nor its pending pause may
// turn it round half way.
TEST_F(RunningTextLabelTest, RunningAgainAfterAStopIsNotCutShort)
{
    label->setText(runningLongText);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    label->run();
    stepTo(m_now + pass / 2);
    QImage const halfway = picture();

    label->stop();
    qint64 const start = m_now;
    label->run();
    QApplication::processEvents();
    EXPECT_FALSE(pauseTimer()->isActive()) << "the stopped pass's end is not the new pass's";
    stepTo(start + pass / 2);
    EXPECT_EQ(picture(), halfway);
    stepTo(start + pass);
    EXPECT_TRUE(pauseTimer()->isActive());
}

// A second run() goes on with the pass under way instead of starting it again.
TEST_F(RunningTextLabelTest, RunningTwiceDoesNotRestartThePass)
{
    label->setText(runningLongText);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    qint64 const start = m_now;
    label->run();
    stepTo(start + pass / 2);
    label->run();
    stepTo(start + pass);
    EXPECT_TRUE(pauseTimer()->isActive()) << "the first pass ended on time";
}

// Hidden inside its parent the label keeps its place in the pass but takes no new picture; shown again it paints
// the position it has reached.
TEST_F(RunningTextLabelTest, AHiddenLabelMovesOnWithoutRepainting)
{
    label.reset();
    QWidget parent;
    RunningTextLabel* const child = shownInside(parent);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    QImage const atStart = test_support::paintedAlone(*child);

    RunningTextLabel reference;
    reference.resize(120, 20);
    reference.setText(runningLongText);
    reference.show();

    child->hide();
    child->run();
    reference.run();
    stepAt(m_now + pass / 2);
    QApplication::processEvents();
    EXPECT_TRUE(animating());
    EXPECT_EQ(test_support::paintedAlone(*child), atStart) << "the hidden label's picture stays where it was";
    EXPECT_NE(test_support::paintedAlone(reference), atStart);

    child->show();
    stepAt(m_now + 20);
    QApplication::processEvents();
    EXPECT_EQ(test_support::paintedAlone(*child), test_support::paintedAlone(reference));
}

// Stopped while hidden inside its parent (a folded panel, say), the label still comes back at its beginning when
// shown again: no step follows a stop that would bring the picture there later.
TEST_F(RunningTextLabelTest, StoppedWhileHiddenItShowsItsBeginningAgain)
{
    label.reset();
    QWidget parent;
    RunningTextLabel* const child = shownInside(parent);
    int const pass = runningTextWidth(runningLongText) * 1000 / 48;
    QImage const atStart = test_support::paintedAlone(*child);

    child->run();
    stepTo(m_now + pass / 2);
    ASSERT_NE(test_support::paintedAlone(*child), atStart);
    child->hide();
    child->stop();
    QApplication::processEvents();
    child->show();
    QApplication::processEvents();
    EXPECT_FALSE(animating());
    EXPECT_EQ(test_support::paintedAlone(*child), atStart);
}

TEST_F(RunningTextLabelTest, TheTextIsTheToolTipAndSetsTheHeight)
{
    label->setText(runningLongText);
    EXPECT_EQ(label->toolTip(), runningLongText);
    QFontMetrics const metrics(ui::fonts::widgetTitle(9));
    EXPECT_EQ(label->sizeHint().width(), -1);
    EXPECT_EQ(label->sizeHint().height(),
              metrics.boundingRect(QRect(0, 0, 4800, 4800), Qt::TextSingleLine, runningLongText).height());
    EXPECT_EQ(label->minimumSizeHint(), label->sizeHint());
}

} // namespace
