/*
 * Checks the layer that dims a window's content and shows dialogs over it, by geometry, by state
 * and by the colour of single pixels. LayeredPresenter::showWidget changes the current dialog and
 * returns, while LayeredBackground::showModal also waits for the answer, so tests of the latter
 * queue their user actions with whileWaiting. Fades move only when a test calls advance; they last
 * 150 ms, so 75 is halfway. Nested dialogs are nested waits, with each inner step queued before
 * the inner showModal. A last advance after a wait lets the closing fade finish.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/layered_background.h"
#include "ui/common/layered_presenter.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using ui::common::DialogWidgetIndents;
using ui::common::LayeredBackground;
using ui::common::LayeredPresenter;

QColor const contentColor(220, 220, 220);
QColor const red(200, 0, 0);
QColor const blue(0, 0, 200);

// Compares channel by channel. The default tolerance absorbs rounding; callers narrow it to make
// out a faint shadow and widen it at smoothed corners.
bool backgroundPixelNear(QRgb pixel, QColor const& color, int tolerance = 3)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The content dimmed by black at the alpha.
QColor dimmed(int alpha)
{
    // The content's 220 becomes 133 at alpha 100, the full dimming, and 176 at alpha 50, half of
    // it.
    auto const channel = [alpha](int c) { return c * (255 - alpha) / 255; };
    return QColor(channel(contentColor.red()), channel(contentColor.green()), channel(contentColor.blue()));
}

// The first picture drawn over the base at 1 - p, then the second over that at p.
QColor crossFaded(QColor const& base, QColor const& from, QColor const& to, double p)
{
    // The order matters, as the base still shines through. For base 133, red 200 and blue 200 at p
    // = 0.5 the first step gives (167, 67, 67) and the second (84, 34, 134).
    auto const over = [](QColor const& under, QColor const& top, double opacity) {
        return QColor(qRound(top.red() * opacity + under.red() * (1 - opacity)),
                      qRound(top.green() * opacity + under.green() * (1 - opacity)),
                      qRound(top.blue() * opacity + under.blue() * (1 - opacity)));
    };
    return over(over(base, from, 1 - p), to, p);
}

// A window of 400 x 300 whose content is plain grey, with the layered background over it in the same cell.
class LayeredBackgroundTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        auto* const layout = new QGridLayout(&host);
        // Without margins the content and the layer both cover the full 400 x 300, so the tests
        // can use host coordinates as the layer's own.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* const content = new QWidget(&host);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, contentColor);
        content->setPalette(palette);
        content->setAutoFillBackground(true);
        layout->addWidget(content, 0, 0);
        background = new LayeredBackground(&host);
        background->setClientAreaMargins(0, 0, 0, 0);
        // In the same cell as the content and added after it, so it is stacked on top.
        layout->addWidget(background, 0, 0);
        host.resize(400, 300);
        host.show();
        // The background makes its presenter itself; the tests reach it as a child to call it
        // without a modal wait.
        presenter = background->findChild<LayeredPresenter*>();
    }

    // Owns the content and the background through Qt's parent links, so the two raw pointers below
    // are never deleted by hand.
    QWidget host;
    LayeredBackground* background = nullptr;
    LayeredPresenter* presenter = nullptr;
};

TEST_F(LayeredBackgroundTest, StartsHiddenAndAZeroDurationShowsAtOnce)
{
    EXPECT_FALSE(background->isVisible());
    SwatchDialog dialog(red);
    QSignalSpy finished(presenter, &LayeredPresenter::animationFinished);
    presenter->showWidget(&dialog, 0);
    // No advance was needed: with a duration of zero the signal comes before showWidget returns.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(presenter->currentWidget(), &dialog);
    EXPECT_TRUE(presenter->isAnimationFinished());
    // isHidden() and not isVisible(), because the background is still hidden and nothing inside it
    // can be visible yet.
    EXPECT_FALSE(dialog.isHidden());
    background->show();
    QImage const image = picture(host);
    test_support::keepPicture(image, "layered_background_shown");
    // Full dimming is black at alpha 100; the dialog is centred: (100, 100) to (299, 199).
    EXPECT_TRUE(backgroundPixelNear(image.pixel(20, 20), dimmed(100)));
    EXPECT_TRUE(backgroundPixelNear(image.pixel(200, 150), red));
    // The shadow falls below the dialog, 5 points down.
    EXPECT_FALSE(backgroundPixelNear(image.pixel(200, 202), dimmed(100), 1));
    // Takes the dialog away before it goes out of scope, and signals once more.
    presenter->showWidget(nullptr, 0);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(presenter->currentWidget(), nullptr);
}

TEST_F(LayeredBackgroundTest, NestedDialogsCrossFadeAndTheLastOneTakesTheDimmingAway)
{
    SwatchDialog first(red);
    SwatchDialog second(blue);
    struct Seen
    {
        bool fadingIn = false;
        bool dimmedHalfway = false;
        bool firstLive = false;
        bool crossFadeHalfway = false;
        bool secondLive = false;
        bool backToFirst = false;
        // Neither Accepted nor Rejected, so a step that never ran cannot pass for an answer.
        int secondResult = -1;
    } seen;
    whileWaiting([&] {
        seen.fadingIn = !presenter->isAnimationFinished() && background->isVisible();
        advance(75);
        QImage const halfway = picture(host);
        test_support::keepPicture(halfway, "layered_background_fading_in");
        // Halfway through the opening fade the dimming is at alpha 50 of 100.
        seen.dimmedHalfway = backgroundPixelNear(halfway.pixel(20, 20), dimmed(50));
        advance(75);
        // Only at the end of the fade is the live dialog there to take the focus.
        seen.firstLive = first.isVisible() && host.focusWidget() == &first;
        whileWaiting([&] {
            // The dimming stays while one dialog fades into the other.
            advance(75);
            QImage const crossing = picture(host);
            test_support::keepPicture(crossing, "layered_background_cross_fade");
            // isAnimationFinished() already holds in the middle of this cross-fade, so it tells of
            // the dimming and not of the change between the dialogs.
            seen.crossFadeHalfway =
                presenter->isAnimationFinished() && backgroundPixelNear(crossing.pixel(20, 20), dimmed(100));
            advance(75);
            seen.secondLive = second.isVisible() && !first.isVisible();
            second.accept();
        });
        // Blocks inside the first dialog's step until the inner step accepts the second dialog.
        // The lines after it therefore see the way back to the first.
        background->showModal(&second);
        seen.secondResult = second.result();
        // The first dialog is current again at once, but its live widget stays hidden until the
        // fade back has run its 150 ms.
        seen.backToFirst = presenter->currentWidget() == &first && !first.isVisible();
        advance(150);
        seen.backToFirst = seen.backToFirst && first.isVisible();
        first.reject();
    });
    background->showModal(&first);
    EXPECT_TRUE(seen.fadingIn);
    EXPECT_TRUE(seen.dimmedHalfway);
    EXPECT_TRUE(seen.firstLive);
    EXPECT_TRUE(seen.crossFadeHalfway);
    EXPECT_TRUE(seen.secondLive);
    EXPECT_EQ(seen.secondResult, QDialog::Accepted);
    EXPECT_TRUE(seen.backToFirst);
    EXPECT_EQ(first.result(), QDialog::Rejected);
    // Closed through the host: the dialogs' own close handlers never ran.
    EXPECT_EQ(first.closes + second.closes, 0);
    // The dimming goes at once, the background with the end of the closing fade.
    EXPECT_EQ(presenter->currentWidget(), nullptr);
    EXPECT_TRUE(background->isVisible());
    test_support::keepPicture(picture(host), "layered_background_closing");
    advance(150);
    EXPECT_FALSE(background->isVisible());
}

TEST_F(LayeredBackgroundTest, ShowingTheWaitingDialogAgainReturnsAtOnce)
{
    SwatchDialog dialog(red);
    bool returned = false;
    whileWaiting([&] {
        background->showModal(&dialog);
        returned = true;
        dialog.accept();
    });
    background->showModal(&dialog);
    EXPECT_TRUE(returned);
    // Null returns without a wait; no step is left that could end one.
    background->showModal(nullptr);
}

TEST_F(LayeredBackgroundTest, AChangeAskedForDuringAFadeFollowsFromThePictureFadingIn)
{
    SwatchDialog first(red);
    SwatchDialog second(blue);
    background->show();
    QSignalSpy finished(presenter, &LayeredPresenter::animationFinished);
    presenter->showWidget(&first, 150);
    advance(50);
    // Asked for 50 ms into the first fade. The second dialog counts as current at once, though its
    // own fade starts only when the first has ended at 150 ms.
    presenter->showWidget(&second, 150);
    EXPECT_EQ(presenter->currentWidget(), &second);
    advance(100);
    // The first fade has ended; the second runs from the first dialog's picture to the second's.
    EXPECT_EQ(finished.count(), 0);
    // 225 ms in all, which is 75 ms into the second fade and so its halfway point.
    advance(75);
    QImage const image = picture(host);
    test_support::keepPicture(image, "layered_presenter_pending_change");
    QColor const expected = crossFaded(dimmed(100), red, blue, 0.5);
    EXPECT_TRUE(backgroundPixelNear(image.pixel(200, 150), expected, 4))
        << QColor(image.pixel(200, 150)).name().toStdString() << " for " << expected.name().toStdString();
    advance(75);
    // One signal for the two changes: it comes when no change is left to follow, at 300 ms.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(first.isVisible());
}

TEST_F(LayeredBackgroundTest, ALeftClickBesideRejectsOnceTheDimmingHasSettled)
{
    // The first row is the one that rejects; each of the others changes one thing about it: the
    // click comes before the fade has run, with the right button, or beside a mandatory dialog.
    struct Case
    {
        bool mandatory;
        Qt::MouseButton button;
        bool waitForFade;
        bool rejected;
    } const cases[] = {
        {false, Qt::LeftButton, true, true},
        {false, Qt::LeftButton, false, false},
        {false, Qt::RightButton, true, false},
        {true, Qt::LeftButton, true, false},
    };
    for (Case const& c : cases) {
        SwatchDialog dialog(red);
        dialog.setMandatory(c.mandatory);
        bool closedByClick = false;
        whileWaiting([&] {
            if (c.waitForFade)
                advance(150);
            // (20, 20) lies in the dimmed area, well outside the dialog that starts at (100, 100).
            QTest::mouseClick(presenter, c.button, Qt::NoModifier, QPoint(20, 20));
            closedByClick = !dialog.isVisible() && presenter->currentWidget() == nullptr;
            // Where the click is ignored the step accepts instead, which ends the wait and gives a
            // result distinct from the click's Rejected.
            if (!closedByClick)
                dialog.accept();
        });
        background->showModal(&dialog);
        EXPECT_EQ(closedByClick, c.rejected) << c.mandatory << " " << c.button << " " << c.waitForFade;
        EXPECT_EQ(dialog.result(), c.rejected ? QDialog::Rejected : QDialog::Accepted);
        // Finishes the closing fade, so that the next row starts from a settled layer and not in
        // the middle of a change.
        advance(150);
    }
}

TEST_F(LayeredBackgroundTest, DuringACrossFadeAClickRejectsTheDialogBecomingCurrent)
{
    SwatchDialog first(red);
    SwatchDialog second(blue);
    whileWaiting([&] {
        advance(150);
        whileWaiting([&] {
            // A third of the way into the cross-fade. The dimming settled with the first dialog,
            // so the click counts here, unlike one during the very first fade, and it goes to the
            // second dialog alone.
            advance(50);
            QTest::mouseClick(presenter, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        });
        background->showModal(&second);
        // Lets the fade back to the first dialog finish before that one is accepted.
        advance(150);
        first.accept();
    });
    background->showModal(&first);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(first.result(), QDialog::Accepted);
}

TEST_F(LayeredBackgroundTest, ReturnAndEnterAcceptAndEscapeRejectsUnlessMandatory)
{
    // Mandatory bars only the rejection: Return and Enter still accept. In the two rows that stay
    // open the result is the one the step sets itself, so the closed column is what tells there.
    struct Case
    {
        Qt::Key key;
        bool mandatory;
        bool closed;
        int result;
    } const cases[] = {
        {Qt::Key_Return, false, true, QDialog::Accepted}, {Qt::Key_Enter, false, true, QDialog::Accepted},
        {Qt::Key_Escape, false, true, QDialog::Rejected}, {Qt::Key_Return, true, true, QDialog::Accepted},
        {Qt::Key_Enter, true, true, QDialog::Accepted},   {Qt::Key_Escape, true, false, QDialog::Rejected},
        {Qt::Key_A, false, false, QDialog::Rejected},
    };
    for (Case const& c : cases) {
        SwatchDialog dialog(red);
        dialog.setMandatory(c.mandatory);
        bool closedByKey = false;
        whileWaiting([&] {
            advance(150);
            QTest::keyClick(&dialog, c.key);
            closedByKey = presenter->currentWidget() == nullptr;
            if (!closedByKey) {
                // A plain close keeps the result last set, so it is set first to give these rows a
                // known answer.
                dialog.setResult(QDialog::Rejected);
                dialog.close();
            }
        });
        background->showModal(&dialog);
        EXPECT_EQ(closedByKey, c.closed) << c.key << " " << c.mandatory;
        EXPECT_EQ(dialog.result(), c.result) << c.key << " " << c.mandatory;
        advance(150);
    }
}

TEST_F(LayeredBackgroundTest, ADialogIsPlacedByItsIndentsAndClippedToTheArea)
{
    // The area is 400 x 300 and the indents are right, left, top, bottom. Unset sides centre the
    // dialog: (400 - 200) / 2 = 100. Right 30 and bottom 40 give x = 400 - 200 - 30 = 170 and y =
    // 300 - 100 - 40 = 160. Left 350 and top 250 would run over the edge, so the dialog moves back
    // to (200, 200). A hint larger than the area is cut to it.
    struct Case
    {
        QSize hint;
        DialogWidgetIndents indents;
        QRect expected;
    } const cases[] = {
        {{200, 100}, {}, {100, 100, 200, 100}},
        {{200, 100}, {-1, 10, 20, -1}, {10, 20, 200, 100}},
        {{200, 100}, {30, -1, -1, 40}, {170, 160, 200, 100}},
        {{200, 100}, {-1, 350, 250, -1}, {200, 200, 200, 100}},
        {{600, 400}, {}, {0, 0, 400, 300}},
    };
    for (Case const& c : cases) {
        SwatchDialog dialog(red, c.hint, c.indents);
        presenter->showWidget(&dialog, 0);
        EXPECT_EQ(dialog.geometry(), c.expected) << c.hint.width() << "x" << c.hint.height();
        // Released before the dialog goes out of scope at the end of the round.
        presenter->showWidget(nullptr, 0);
    }
}

TEST_F(LayeredBackgroundTest, TheDialogFollowsTheAreaAndItsOwnSize)
{
    SwatchDialog dialog(red);
    presenter->showWidget(&dialog, 0);
    background->show();
    host.resize(600, 400);
    // The host's new size reaches the layer through its layout, so events are processed before the
    // position is read: (600 - 200) / 2 = 200 and (400 - 100) / 2 = 150.
    QApplication::processEvents();
    EXPECT_EQ(dialog.geometry(), QRect(200, 150, 200, 100));
    dialog.resize(300, 50);
    // No events are processed here: the dialog's own resize centres it again at once, at (600 -
    // 300) / 2 = 150 and (400 - 50) / 2 = 175.
    EXPECT_EQ(dialog.geometry(), QRect(150, 175, 300, 50));
    presenter->showWidget(nullptr, 0);
}

TEST_F(LayeredBackgroundTest, TheMainWindowKeepsPressesInsideTheDialogFromDismissingIt)
{
    SwatchDialog dialog(red);
    ASSERT_TRUE(dialog.isSkippingMouseClicks());
    bool stillOpen = false;
    bool skippingMeanwhile = true;
    // A skipping dialog lets its presses travel on to its parent, and a click that reaches the
    // layer dismisses the dialog. So the main window turns skipping off for the wait and restores
    // it afterwards.
    whileWaiting([&] {
        advance(150);
        skippingMeanwhile = dialog.isSkippingMouseClicks();
        QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // This is the main window's own layered background, not the one the fixture put into the
        // host.
        stillOpen = mainWindowHost->layeredBackground()->currentWidget() == &dialog;
        dialog.accept();
    });
    mainWindowHost->showInLayeredBackground(&dialog);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(skippingMeanwhile);
    EXPECT_TRUE(dialog.isSkippingMouseClicks());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LayeredBackgroundTest, ADialogThatDeletesItselfOnCloseIsDeletedAfterItsWait)
{
    auto* const dialog = new SwatchDialog(red);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SwatchDialog> alive(dialog);
    whileWaiting([dialog] { dialog->accept(); });
    mainWindowHost->showInLayeredBackground(dialog);
    // The deletion is only posted when the wait ends, so it is delivered here before the pointer
    // is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A rounded dialog that paints its whole rectangle, corners included, as a subclass may: the corners are cut off
// all the same, in the picture that fades in and on the live dialog, and show the dimmed content behind.
TEST_F(LayeredBackgroundTest, ARoundedDialogShowsRoundedCornersWhileFadingInAndLive)
{
    class RoundedSwatch : public ui::common::DialogWidget
    {
    public:
        RoundedSwatch() : DialogWidget(nullptr, true) {}
        QSize sizeHint() const override { return QSize(200, 100); }

    protected:
        // Does not call the base class, so none of the rounding can come from DialogWidget's own
        // painting.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), red);
        }
    };
    RoundedSwatch dialog;
    struct Seen
    {
        QRgb fadingCorner = 0;
        QRgb fadingMiddle = 0;
        QRgb liveCorners[4] = {};
        QRgb liveMiddle = 0;
    } seen;
    whileWaiting([&] {
        // Half of the opening fade: the corner should show the content at alpha 50, about 176
        // grey, while the middle is already full red.
        advance(75);
        QImage const halfway = picture(host);
        test_support::keepPicture(halfway, "layered_background_rounded_fading_in");
        // Centred: (100, 100) to (299, 199).
        seen.fadingCorner = halfway.pixel(100, 100);
        seen.fadingMiddle = halfway.pixel(200, 150);
        advance(75);
        QImage const live = picture(host);
        test_support::keepPicture(live, "layered_background_rounded_live");
        // The last column and row are 100 + 200 - 1 = 299 and 100 + 100 - 1 = 199, the outermost
        // pixels of the dialog.
        QPoint const corners[] = {{100, 100}, {299, 100}, {100, 199}, {299, 199}};
        for (int i = 0; i < 4; ++i)
            seen.liveCorners[i] = live.pixel(corners[i]);
        seen.liveMiddle = live.pixel(200, 150);
        dialog.accept();
    });
    background->showModal(&dialog);
    EXPECT_TRUE(backgroundPixelNear(seen.fadingCorner, dimmed(50), 6))
        << "fading in: " << QColor(seen.fadingCorner).name().toStdString();
    EXPECT_TRUE(backgroundPixelNear(seen.fadingMiddle, red)) << "the live dialog covers its picture";
    // With the fade over the dimming is complete, so the corners should show about 133 grey; the
    // wider tolerance allows for smoothing along the curve.
    for (QRgb corner : seen.liveCorners)
        EXPECT_TRUE(backgroundPixelNear(corner, dimmed(100), 6)) << "live: " << QColor(corner).name().toStdString();
    EXPECT_TRUE(backgroundPixelNear(seen.liveMiddle, red));
}

} // namespace
