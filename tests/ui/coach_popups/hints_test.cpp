#include "tests/support/test_main.h"
#include "tests/ui/coach_popups/hint_fixture.h"
#include "ui/coach_popups/coach_popup_id.h"
#include "ui/controls/plain_text.h"

#include <QTranslator>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using hint_fixture::HintWindowTest;
using ui::coach_popups::CoachPopupId;
using ui::coach_popups::knownIds;
using ui::coach_popups::QuickstartTemplate;

// The hint beside the button it points at, inside the window.
void expectBesideTemplateButton(QWidget* button, ui::coach_popups::CoachPopupWidget* hint)
{
    ASSERT_NE(button, nullptr);
    ASSERT_NE(hint, nullptr);
    QWidget* const surface = hint->popupWidget();
    EXPECT_FALSE(surface->isWindow()) << "drawn inside the window, with no grab";
    EXPECT_EQ(surface->parentWidget(), button->window());
    QRect const target(button->mapTo(button->window(), QPoint()), button->size());
    QRect const bubble = surface->geometry();
    EXPECT_GT(bubble.left(), target.right()) << "at the button's right edge";
    EXPECT_LE(bubble.top(), target.center().y());
    EXPECT_GE(bubble.bottom(), target.center().y());
    EXPECT_TRUE(button->window()->rect().contains(bubble));
    // The whole message shows: the wrapped lines and the row of answers fit in the bubble.
    ui::controls::PlainText* const message = hint->messageLabel();
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_EQ(hint->content()->size(), hint->content()->sizeHint());
    EXPECT_GT(hint->gotItButton()->height(), 0);
    EXPECT_TRUE(
        QRect(QPoint(), hint->content()->size())
            .contains(QRect(hint->gotItButton()->mapTo(hint->content(), QPoint()), hint->gotItButton()->size())));
}

class HintGotIt : public HintWindowTest
{
};

// The first start shows hint 1 at "Quickstart Template"; "Got It" closes it for good: the tutorial ends, and neither
// the prompt shown again nor the next run brings it back.
TEST_F(HintGotIt, ShowsAtTheTemplateButtonUntilGotItForGood)
{
    EXPECT_TRUE(storedViewed().isEmpty());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(prompt(), nullptr) << "the first scene is empty";
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintShown(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(expectBesideTemplateButton(templateButton(), hint()));
    EXPECT_EQ(hint()->messageLabel()->text(),
              QStringLiteral("Click here to easily set up your first scene and go live!"));
    EXPECT_EQ(hint()->gotItButton()->text(), QStringLiteral("Got It"));
    EXPECT_EQ(hint()->skipAllButton()->text(), QStringLiteral("Skip All"));
    EXPECT_FALSE(panelSettings()->isCoachPopupViewed(QuickstartTemplate));

    ASSERT_TRUE(click(hint()->gotItButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hint(); }, 3000));
    EXPECT_TRUE(panelSettings()->isCoachPopupViewed(QuickstartTemplate));
    EXPECT_FALSE(storedViewed().isEmpty()) << "stored at once";
    EXPECT_TRUE(manager->isTutorialViewed(ui::coach_popups::MainWindowTutorial));

    // The prompt shown again: nothing.
    prompt()->hide();
    prompt()->show();
    settleWindow();
    EXPECT_FALSE(hint());

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NE(prompt(), nullptr);
    settleWindow();
    QTest::qWait(200);
    EXPECT_FALSE(hint());
}

class HintSkipAll : public HintWindowTest
{
};

// "Skip All" marks every hint the program knows as seen, those never shown included.
TEST_F(HintSkipAll, MarksEveryKnownHintSeenForGood)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintShown(); }, 3000));
    ASSERT_TRUE(click(hint()->skipAllButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hint(); }, 3000));
    for (CoachPopupId const id : knownIds())
        EXPECT_TRUE(panelSettings()->isCoachPopupViewed(id)) << int(id);

    ASSERT_NO_FATAL_FAILURE(restart());
    for (CoachPopupId const id : knownIds())
        EXPECT_TRUE(panelSettings()->isCoachPopupViewed(id)) << int(id);
    QTest::qWait(200);
    EXPECT_FALSE(hint());
}

class HintTargetHidden : public HintWindowTest
{
};

// The prompt hidden while its hint shows (its button with it) closes the hint, which then counts as seen.
TEST_F(HintTargetHidden, HidingThePromptClosesTheHintForGood)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintShown(); }, 3000));
    prompt()->hide();
    settleWindow();
    EXPECT_FALSE(hint());
    EXPECT_TRUE(panelSettings()->isCoachPopupViewed(QuickstartTemplate));
    prompt()->show();
    settleWindow();
    EXPECT_FALSE(hint());

    ASSERT_NO_FATAL_FAILURE(restart());
    QTest::qWait(200);
    EXPECT_FALSE(hint());
}

class ShoutingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const*, char const* source, char const* = nullptr, int = -1) const override
    {
        return QString::fromUtf8(source).toUpper();
    }
};

class HintLanguage : public HintWindowTest
{
};

// A new language while the hint shows: the message and both answers in it, where the hint stands.
TEST_F(HintLanguage, ARetranslationReachesTheHintInPlace)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintShown(); }, 3000));
    ShoutingTranslator shouting;
    QCoreApplication::installTranslator(&shouting);
    settleWindow();
    EXPECT_EQ(hint()->messageLabel()->text(),
              QStringLiteral("CLICK HERE TO EASILY SET UP YOUR FIRST SCENE AND GO LIVE!"));
    EXPECT_EQ(hint()->gotItButton()->text(), QStringLiteral("GOT IT"));
    EXPECT_EQ(hint()->skipAllButton()->text(), QStringLiteral("SKIP ALL"));
    ASSERT_NO_FATAL_FAILURE(expectBesideTemplateButton(templateButton(), hint()));
    QCoreApplication::removeTranslator(&shouting);
    settleWindow();
    EXPECT_EQ(hint()->gotItButton()->text(), QStringLiteral("Got It"));
    EXPECT_FALSE(panelSettings()->isCoachPopupViewed(QuickstartTemplate)) << "still on screen, not dismissed";
}

} // namespace
