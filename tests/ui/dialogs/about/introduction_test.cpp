/*
 * Drives the two-slide introduction dialog through its buttons, arrows and dots and checks the
 * slide shown, the "Next" and "OK" phases and the result. The modal tests pass their steps to
 * whileShown, which waits for the dialog, collects its parts with slidesOf, runs the steps and
 * closes whatever is still open. The remaining tests work on a Content or Dialog that is not
 * shown, calling selectNextSlide directly or reading the widgets.
 */
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/introduction_to_use/content.h"
#include "ui/dialogs/introduction_to_use/dialog.h"
#include "ui/helpers/dpi.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace introduction_test {

using namespace about_test;
using namespace dialog_test;
using ui::controls::IconedButton;
using ui::dialogs::introduction_to_use::Content;
using ui::dialogs::introduction_to_use::Dialog;

// The slide show's parts, told apart by where they sit: the previous arrow on the left, the next arrow on the
// right, the dots between them.
struct Slides
{
    ui::controls::StackedWidget* stack = nullptr;
    IconedButton* prev = nullptr;
    IconedButton* next = nullptr;
    std::vector<IconedButton*> dots;
};

// Leaves unset what it cannot find: without a Content everything stays null, and with a button
// count other than 4 only the stack is filled in. Sorted by x, the four buttons are previous,
// first dot, second dot and next, so the layout must have placed them before the call.
Slides slidesOf(Dialog& dialog)
{
    Slides slides;
    auto* const content = dialog.findChild<Content*>();
    if (!content)
        return slides;
    slides.stack = content->findChild<ui::controls::StackedWidget*>();
    auto buttons = content->findChildren<IconedButton*>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    if (buttons.size() != 4)
        return slides;
    slides.prev = buttons.front();
    slides.next = buttons.back();
    slides.dots = {buttons[1], buttons[2]};
    return slides;
}

class IntroductionDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(800, 640);
    }

    // Shows the dialog as the program does and runs the steps inside its modal wait; answers its result.
    static int whileShown(Dialog& dialog, std::function<void(Slides&)> const& steps)
    {
        // The checks sit in a lambda because a failed ASSERT returns without a value, which
        // whileShown itself, answering an int, could not do.
        whileWaiting([&] {
            ASSERT_TRUE(eventually([&] { return dialog.isVisible(); }));
            // Lets pending layout work finish, since slidesOf tells the buttons apart by their
            // positions.
            QApplication::processEvents();
            Slides slides = slidesOf(dialog);
            ASSERT_NE(slides.stack, nullptr);
            // Also catches an unexpected number of buttons: prev and next would then be null, and
            // the steps use them unchecked.
            ASSERT_EQ(slides.dots.size(), 2u);
            steps(slides);
            // Whatever the steps left open is closed here.
            QApplication::processEvents();
            // A failed ASSERT inside the steps returns from the steps only, so the dialog is still
            // closed here and showDialog can return.
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.showDialog(-1);
    }
};

TEST_F(IntroductionDialogTest, OpensOnTheFirstSlideWithNextAndAcceptsOnlyAfterTheLastWasShown)
{
    Dialog dialog;
    int const result = whileShown(dialog, [&](Slides& slides) {
        // The pointer is kept for the whole test: the same button later reads "OK" and could no
        // longer be found by "Next".
        auto* const ok = buttonWithText(dialog, QStringLiteral("Next"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(slides.stack->currentIndex(), 0);
        // State 1 marks the dot of the slide shown, state 0 the other one.
        EXPECT_EQ(slides.dots[0]->activatedStateId(), 1);
        EXPECT_EQ(slides.dots[1]->activatedStateId(), 0);
        EXPECT_FALSE(slides.prev->isEnabled());
        EXPECT_TRUE(slides.next->isEnabled());

        // "Next" moves on rather than closing.
        click(ok);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(slides.stack->currentIndex(), 1);
        EXPECT_EQ(slides.dots[0]->activatedStateId(), 0);
        EXPECT_EQ(slides.dots[1]->activatedStateId(), 1);
        // For the user the arrows stop at both ends, although the public selectNextSlide wraps
        // around.
        EXPECT_FALSE(slides.next->isEnabled());
        EXPECT_TRUE(slides.prev->isEnabled());
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        click(ok);
        EXPECT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

// The second dot shows the last slide and turns the button into "OK"; going back keeps "OK", which then accepts
// without showing the last slide again.
TEST_F(IntroductionDialogTest, TheOkPhaseOutlivesGoingBack)
{
    Dialog dialog;
    int const result = whileShown(dialog, [&](Slides& slides) {
        auto* const ok = buttonWithText(dialog, QStringLiteral("Next"));
        ASSERT_NE(ok, nullptr);
        click(slides.dots[1]);
        EXPECT_EQ(slides.stack->currentIndex(), 1);
        EXPECT_FALSE(slides.next->isEnabled());
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));

        // Only the slide and the arrows go back; having reached the last slide once is remembered
        // by the button.
        click(slides.prev);
        EXPECT_EQ(slides.stack->currentIndex(), 0);
        EXPECT_FALSE(slides.prev->isEnabled());
        EXPECT_EQ(slides.dots[0]->activatedStateId(), 1);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        click(ok);
        EXPECT_TRUE(eventually([&] { return !dialog.isVisible(); }));
        // Had going back reset the phase, the click would have moved to index 1 and left the
        // dialog open.
        EXPECT_EQ(slides.stack->currentIndex(), 0) << "accepted without moving on";
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(IntroductionDialogTest, HelpStaysOpenAndTheCloseButtonRejects)
{
    Dialog dialog;
    QSignalSpy help(&dialog, &Dialog::helpButtonClicked);
    int const result = whileShown(dialog, [&](Slides& slides) {
        auto* const helpButton = buttonWithText(dialog, QStringLiteral("Help Center"));
        ASSERT_NE(helpButton, nullptr);
        // Moves to the second slide first, so that the index check below would notice if the help
        // button reset the slide show.
        click(slides.next);
        click(helpButton);
        EXPECT_EQ(help.count(), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(slides.stack->currentIndex(), 1);
        // The cross is the dialog's own icon button, outside the slide show.
        IconedButton* cross = nullptr;
        // Direct children only, because the arrows and dots are of the same class but belong to
        // Content.
        for (auto* const button : dialog.findChildren<IconedButton*>(QString(), Qt::FindDirectChildrenOnly))
            cross = button;
        ASSERT_NE(cross, nullptr);
        click(cross);
        EXPECT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Counted again after the dialog has closed: the cross must not emit the help signal.
    EXPECT_EQ(help.count(), 1);
}

// The next wrap-around of the public call: from the last slide it goes back to the first.
TEST_F(IntroductionDialogTest, ThePublicNextWrapsFromTheLastSlide)
{
    Content content;
    QSignalSpy reached(&content, &Content::reachedLastSlide);
    auto* const stack = content.findChild<ui::controls::StackedWidget*>();
    content.selectNextSlide();
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(reached.count(), 1);
    content.selectNextSlide();
    EXPECT_EQ(stack->currentIndex(), 0);
    // The signal reports arriving at the last slide: the step from 0 to 1 emits it, the step from
    // 1 back to 0 does not.
    EXPECT_EQ(reached.count(), 1);
}

TEST_F(IntroductionDialogTest, ALanguageChangeTranslatesAndKeepsThePhase)
{
    Dialog dialog;
    // Reaching the last slide before the language changes puts the button into its "OK" phase,
    // which the retranslation must not reset.
    dialog.findChild<Content*>()->selectNextSlide();
    // The button's two texts come from different contexts, so "Gut" or "Weiter" tells which phase
    // the dialog translated. A text not listed here keeps its source wording.
    FakeTranslator translator({
        {{"Mix", "OK"}, "Gut"},
        {{"IntroductionToUseDialog", "Next"}, "Weiter"},
        {{"SettingsDialog", "Help Center"}, "Hilfe"},
        {{"IntroductionToUseDialog", "Connecting Vezmora with other applications"}, "Vezmora verbinden"},
        {{"IntroductionToUseDialog",
          "Navigate to app's video settings and select Vezmora Lite Video Device as your default video source "
          "(camera)"},
         "Wählen Sie die Kamera"},
    });
    QCoreApplication::installTranslator(&translator);
    // Qt posts the language change to the top-level widgets, so the new texts appear only after
    // the events have run.
    QApplication::processEvents();
    EXPECT_NE(buttonWithText(dialog, QStringLiteral("Gut")), nullptr) << "still the OK phase";
    EXPECT_EQ(buttonWithText(dialog, QStringLiteral("Weiter")), nullptr);
    EXPECT_NE(buttonWithText(dialog, QStringLiteral("Hilfe")), nullptr);
    EXPECT_NE(textWith(dialog, QStringLiteral("Vezmora verbinden")), nullptr);
    EXPECT_NE(textWith(dialog, QStringLiteral("Wählen Sie die Kamera")), nullptr);
    QCoreApplication::removeTranslator(&translator);
}

// The pictures hold twice the pixels of their place: a screen of ratio 2 gets them pixel for pixel.
TEST_F(IntroductionDialogTest, TheSlidePicturesAreTwiceTheirPlace)
{
    Dialog dialog;
    auto* const stack = dialog.findChild<ui::controls::StackedWidget*>();
    ASSERT_EQ(stack->count(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* const label = qobject_cast<QLabel*>(stack->widgetByIndex(i));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->pixmap(), nullptr);
        // The pixel size is fixed, twice 480 by 245, whatever the DPI; only the label's place
        // below goes through considerDpi, and scaled contents fit the one into the other.
        EXPECT_EQ(label->pixmap()->size(), QSize(960, 490));
        EXPECT_TRUE(label->hasScaledContents());
        EXPECT_EQ(label->size(), ui::helpers::considerDpi(QSize(480, 245)));
    }
}

} // namespace introduction_test
