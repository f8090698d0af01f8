/*
 * Tests three small messaging widgets inside a host window: a text banner that slides out and
 * away, a spinner that turns while it is shown, and a line edit that can announce its text when
 * the focus leaves it. The fixture's host owns the widgets, so they live until TearDown() at the
 * latest. The tests drive time and input by hand: they step the slide to a chosen moment, call the
 * spinner's timer slot and send focus events straight to the field.
 */
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/helpers/dpi.h"
#include "ui/im/widgets/come_out_text.h"
#include "ui/im/widgets/im_line_edit.h"
#include "ui/im/widgets/load_animation.h"

#include <QFocusEvent>
#include <QSignalSpy>
#include <QVBoxLayout>

VZ_USE_TEST_MAIN(interface_application);

namespace im_widgets_test {

using ui::im::ComeOutText;
using ui::im::ImLineEdit;
using ui::im::LoadAnimation;

class ImSmallWidgets : public test_support::ThemedWidgets
{
protected:
    // The host goes before the base class takes its part down; left to the member's destructor,
    // the widgets would outlive the base TearDown().
    void TearDown() override
    {
        host.reset();
        test_support::ThemedWidgets::TearDown();
    }

    // A window 300 pixels wide with the banner at its top, as the chat area holds it.
    ComeOutText* makeBanner()
    {
        // The layout and, through addWidget(), the banner become children of the host, so the
        // returned pointer holds until the host is reset. The stretch takes the height the banner
        // leaves free.
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* banner = new ComeOutText();
        layout->addWidget(banner);
        layout->addStretch();
        host->resize(300, 400);
        showTopLevel(host.get());
        settle();
        return banner;
    }

    // The banner's layouts follow its roll one event-loop pass per level.
    void rolled()
    {
        settle();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    static void focusIn(QWidget* widget)
    {
        // Sent straight to the widget, so its handler has run when this returns; the application's
        // real focus does not move and no active window is needed.
        QFocusEvent event(QEvent::FocusIn);
        QApplication::sendEvent(widget, &event);
    }

    static void focusOut(QWidget* widget)
    {
        QFocusEvent event(QEvent::FocusOut);
        QApplication::sendEvent(widget, &event);
    }

    static void turn(LoadAnimation* spinner, int steps)
    {
        // Calls the slot by its name in place of the timer, so the angle depends on the count of
        // steps and not on real time. A failed assertion leaves only this helper, not the test
        // that called it.
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(QMetaObject::invokeMethod(spinner, "onTimeout"));
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(ImSmallWidgets, BannerStartsAwayAndAnEmptyTextKeepsItAway)
{
    ComeOutText* const banner = makeBanner();
    rolled();
    EXPECT_TRUE(banner->isHiddenIn());
    EXPECT_EQ(banner->height(), 0);
    banner->setText(QString());
    rolled();
    EXPECT_TRUE(banner->isHiddenIn());
    EXPECT_EQ(banner->height(), 0);
}

TEST_F(ImSmallWidgets, BannerSlidesOutFollowsItsTextAndSlidesAway)
{
    ComeOutText* const banner = makeBanner();
    banner->setText(QStringLiteral("Contact request sent"));
    // Half way through the 300 ms slide the strip is part of its way out.
    stepAt(m_now + 150);
    int const halfway = banner->sizeHint().height();
    rolled();
    EXPECT_TRUE(banner->isShownOut());
    int const oneLine = banner->height();
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, oneLine);

    // A longer text while out only changes the label; the strip grows to its wrapped lines.
    banner->setText(QStringLiteral("This user has blocked you, so your messages and calls cannot reach them any "
                                   "more, whatever you send"));
    // Two rounds, so two settles and eight event-loop passes, for the new wrapped height to reach
    // the layouts.
    rolled();
    rolled();
    EXPECT_TRUE(banner->isShownOut());
    EXPECT_GT(banner->height(), oneLine);
    EXPECT_EQ(banner->width(), 300) << "the text wraps at the banner's width";

    banner->setText(QString());
    rolled();
    EXPECT_TRUE(banner->isHiddenIn());
    EXPECT_EQ(banner->height(), 0);
}

TEST_F(ImSmallWidgets, SpinnerTurnsOnlyWhileShownAndRestartsAtTheTop)
{
    host = std::make_unique<QWidget>();
    auto* const spinner = new LoadAnimation(QColor(0x38, 0xbe, 0xf4), host.get());
    showTopLevel(host.get());
    EXPECT_TRUE(spinner->isTurning());
    EXPECT_EQ(spinner->angle(), 0);
    // Five steps give 100 degrees, so one step is 20, and 18 of them make 360, which reads as 0
    // again.
    turn(spinner, 5);
    EXPECT_EQ(spinner->angle(), 100);
    // One turn is 18 steps.
    turn(spinner, 13);
    EXPECT_EQ(spinner->angle(), 0);
    // This leaves the angle at 60, so the 0 after the next show comes from the restart and not
    // from the full turn above.
    turn(spinner, 3);

    spinner->hide();
    EXPECT_FALSE(spinner->isTurning());
    spinner->show();
    EXPECT_TRUE(spinner->isTurning());
    EXPECT_EQ(spinner->angle(), 0);
}

TEST_F(ImSmallWidgets, LineEditWithoutSpinnerNeverAnnounces)
{
    host = std::make_unique<QWidget>();
    auto* const edit = new ImLineEdit(host.get());
    QSignalSpy updated(edit, &ImLineEdit::textUpdated);
    showTopLevel(host.get());
    edit->setText(QStringLiteral("ann#0001"));
    focusIn(edit);
    edit->setText(QStringLiteral("bob#0002"));
    focusOut(edit);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(edit->spinner(), nullptr);
    EXPECT_EQ(edit->height(), ui::helpers::considerDpiY(30));
}

// Each step: the text set (when given) before the focus comes, a check reported, and what leaving the field did.
struct LineEditStep
{
    char const* name;
    // In both text fields null leaves the text as the step before left it, while an empty string
    // empties the field.
    char const* textBeforeFocus;
    char const* textWhileFocused;
    bool checkedWhileFocused;
    bool announced;
};

TEST_F(ImSmallWidgets, LineEditWithSpinnerAnnouncesTextsNotCheckedSinceTheFocusCame)
{
    host = std::make_unique<QWidget>();
    auto* const edit = new ImLineEdit(host.get());
    edit->setAnimationEnabled(true);
    ASSERT_NE(edit->spinner(), nullptr);
    EXPECT_TRUE(edit->animationEnabled());
    showTopLevel(host.get());
    EXPECT_FALSE(edit->spinner()->isVisible()) << "an empty field shows no spinner";
    QSignalSpy updated(edit, &ImLineEdit::textUpdated);

    // The steps share one field, so their order matters. "ann" is announced, then checked; the
    // fourth step has no check of its own but stays silent, as the earlier one still counts.
    // "anna" is a new text and is announced, and announced again in the sixth step because no
    // check came in between.
    LineEditStep const steps[] = {
        {"empty field", nullptr, nullptr, false, false},
        {"new text", "ann", nullptr, false, true},
        {"same text, checked after the focus came", nullptr, nullptr, true, false},
        {"same text, checked before: still checked", nullptr, nullptr, false, false},
        {"text changed while focused", nullptr, "anna", false, true},
        {"text of the last focus-in, unchecked", nullptr, nullptr, false, true},
        {"emptied", nullptr, "", false, false},
    };
    for (LineEditStep const& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.textBeforeFocus)
            edit->setText(QString::fromUtf8(step.textBeforeFocus));
        focusIn(edit);
        EXPECT_FALSE(edit->spinner()->isVisible()) << "the focus hides the spinner";
        if (step.textWhileFocused)
            edit->setText(QString::fromUtf8(step.textWhileFocused));
        // An answer of false counts as a check too: the focus-out after it announces nothing.
        if (step.checkedWhileFocused)
            edit->textCheckedResult(false);
        // Only what the focus-out itself emits is counted.
        updated.clear();
        focusOut(edit);
        EXPECT_EQ(updated.count(), step.announced ? 1 : 0);
        if (step.announced) {
            EXPECT_EQ(updated.at(0).at(0).toString(), edit->text());
            EXPECT_TRUE(edit->spinner()->isVisible());
        }
    }

    // Switching the animation off keeps the spinner object but hides it, and even a new text is no
    // longer announced.
    edit->setAnimationEnabled(false);
    EXPECT_FALSE(edit->spinner()->isVisible());
    edit->setText(QStringLiteral("bob"));
    focusIn(edit);
    updated.clear();
    focusOut(edit);
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(ImSmallWidgets, LineEditShowsItsSpinnerOnShowOnlyForAText)
{
    host = std::make_unique<QWidget>();
    auto* const edit = new ImLineEdit(host.get());
    edit->setAnimationEnabled(true);
    edit->setText(QStringLiteral("ann"));
    // The window's activation would give the field the focus, which hides the spinner.
    edit->setFocusPolicy(Qt::NoFocus);
    showTopLevel(host.get());
    EXPECT_TRUE(edit->spinner()->isVisible());
    // The text is emptied while the field is hidden, so the next show has to decide about the
    // spinner anew.
    edit->hide();
    edit->setText(QString());
    edit->show();
    EXPECT_FALSE(edit->spinner()->isVisible());
}

} // namespace im_widgets_test
