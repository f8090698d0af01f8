#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/notify/popup_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace incoming_call_test {

class IncomingCallPopupTest : public PopupFixture
{
};

// A window of its own, frameless, above the others, of no dialog type; see-through outside the content where the
// desktop composites (the offscreen screen does), and as large as the content.
TEST_F(IncomingCallPopupTest, IsAFramelessTopWindowTheSizeOfItsContent)
{
    Qt::WindowFlags const flags = popup->windowFlags();
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window) << "no dialog or tool type";
    EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground));
    showAt({40, 30});
    EXPECT_EQ(popup->size(), QSize(300, 430)) << "the content's fixed size at 72 DPI";
    EXPECT_EQ(popup->pos(), QPoint(40, 30));
    popup->hidePopup();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(IncomingCallPopupTest, TheButtonsReportAcceptAndReject)
{
    QSignalSpy accepted(popup.get(), &ui::im::IncomingCallPopup::callAccepted);
    QSignalSpy rejected(popup.get(), &ui::im::IncomingCallPopup::callRejected);
    showAt({0, 0});
    QList<ui::controls::IconedButton*> const both = buttons();
    ASSERT_EQ(both.size(), 2);
    ASSERT_LT(both[0]->x(), both[1]->x()) << "accept on the left";
    test_support::pointerClick(both[0]);
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(rejected.size(), 0);
    test_support::pointerClick(both[1]);
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(rejected.size(), 1);
    // The right button clicks neither.
    test_support::pointerClick(both[0], Qt::RightButton);
    EXPECT_EQ(accepted.size(), 1);
}

// A name that does not fit is cut short inside the window; one with direction controls is isolated, so that an
// unclosed right-to-left override cannot turn the text after it.
TEST_F(IncomingCallPopupTest, NamesAreIsolatedAndLongOnesElided)
{
    struct Case
    {
        char const* what;
        QString name;
        bool elided;
    } const cases[] = {
        {"short", QStringLiteral("Anna"), false},
        {"10,000 characters", QString(10000, QLatin1Char('W')), true},
        {"right-to-left override", QStringLiteral("evil\u202Eeman"), false},
    };
    showAt({0, 0});
    ui::controls::PlainText* const label = nameLabel();
    ASSERT_NE(label, nullptr);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        popup->setCallerName(c.name);
        EXPECT_EQ(popup->content()->callerName(), c.name);
        EXPECT_EQ(label->text(), QChar(0x2068) + c.name + QChar(0x2069));
        QApplication::processEvents();
        label->repaint();
        EXPECT_EQ(label->isRenderedTextElided(), c.elided);
        EXPECT_LE(label->width(), popup->width() - 30);
        EXPECT_EQ(popup->size(), QSize(300, 430)) << "the window keeps its size";
    }
}

// The ringing runs while shown and stops while hidden; its cycle starts at 0 at every show.
TEST_F(IncomingCallPopupTest, TheAnimationStartsAgainAtEveryShow)
{
    showAt({0, 0});
    ui::im::CallAnimation* const ringing = animation();
    ASSERT_NE(ringing, nullptr);
    ringing->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ringing->elapsed() >= 100; }, 5000));
    // Up to 760 ms each paint of the first shakes turns back: two pixels each way.
    ringing->repaint();
    int const first = ringing->iconShift();
    ringing->repaint();
    EXPECT_EQ(std::abs(first), 2);
    EXPECT_EQ(ringing->iconShift(), -first);

    popup->hidePopup();
    int const stopped = ringing->elapsed();
    QTest::qWait(100);
    EXPECT_EQ(ringing->elapsed(), stopped) << "no ticks while hidden";
    popup->showPopup();
    EXPECT_EQ(ringing->elapsed(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ringing->elapsed() >= 40; }, 5000));
}

} // namespace incoming_call_test
