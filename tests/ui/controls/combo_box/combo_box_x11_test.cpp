#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/state.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(combo_list_widgets);

namespace {

using ui::controls::ComboBox;

// Real pointer input through the X server's test extension, as a person's would arrive.
bool xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool movePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Swallows the leave events of the widgets it filters, as an open popup window can.
class LeaveSwallower : public QObject
{
public:
    int swallowed = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Leave)
            return false;
        ++swallowed;
        return true;
    }
};

// A combo box in a window on a real X display: the window system decides where presses, releases and leaves go.
class ComboBoxOnX11Test : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 400, 400);
        combo = new ComboBox(false, window.get());
        combo->setGeometry(20, 20, 200, 30);
        for (char const* row : {"Alpha", "Beta", "Gamma"})
            combo->addItem(QString::fromLatin1(row));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(movePointer(window->mapToGlobal(QPoint(300, 300))));
        QTest::qWait(100);
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        SteppedAnimations::TearDown();
    }

    QPoint onHead() const { return combo->mapToGlobal(QPoint(60, 15)); }

    bool clickAt(QPoint global)
    {
        if (!movePointer(global))
            return false;
        QTest::qWait(50);
        bool const clicked = xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(200);
        return clicked;
    }

    // Opens the popup, then clicks twice on the field 100 ms apart, clear of the click that opened it: the first of
    // the pair closes the popup, and the second must open it again.
    void expectTheSecondOfAPairReopens()
    {
        QSignalSpy shown(combo.data(), &ComboBox::popupShown);
        QSignalSpy hidden(combo.data(), &ComboBox::popupHidden);
        ASSERT_TRUE(clickAt(onHead()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isPopupVisible(); }, 15000));
        // The pair must not make a double click with the click that opened the popup.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                             QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 2; }, 15000)) << "the second click was lost";
        EXPECT_EQ(hidden.count(), 1);
        EXPECT_TRUE(combo->isPopupVisible());
    }

    static bool tooltipShown(QString const& text)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (ui::controls::PlainText const* label : top->findChildren<ui::controls::PlainText*>())
                    if (label->text() == text)
                        return true;
        return false;
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<QWidget> window;
    QPointer<ComboBox> combo;
};

TEST_F(ComboBoxOnX11Test, EachClickOnTheFieldTogglesThePopup)
{
    QSignalSpy shown(combo.data(), &ComboBox::popupShown);
    QSignalSpy hidden(combo.data(), &ComboBox::popupHidden);
    for (int click = 0; click < 4; ++click) {
        ASSERT_TRUE(clickAt(onHead()));
        // A loaded machine may take longer than the click's pause to deliver it; the counts below still catch a
        // click that toggled twice.
        bool const shouldShow = click % 2 == 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return combo->isPopupVisible() == shouldShow; }, 15000)) << "click " << click;
    }
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(hidden.count(), 2);
}

// On X11 the second click of a pair goes to the closed popup's window, not to the field under the pointer. Closer
// together than the double-click interval, it is a double click to Qt.
TEST_F(ComboBoxOnX11Test, AQuickSecondClickOpensThePopupAgain)
{
    ASSERT_GT(QApplication::doubleClickInterval(), 100);
    expectTheSecondOfAPairReopens();
}

// Farther apart than the interval, as a busy machine delivers a quick pair, it is a plain press.
TEST_F(ComboBoxOnX11Test, ASecondClickThatIsNoDoubleClickOpensThePopupAgainToo)
{
    int const interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(40);
    expectTheSecondOfAPairReopens();
    QApplication::setDoubleClickInterval(interval);
}

TEST_F(ComboBoxOnX11Test, ARowChosenWithTheMouseIsReported)
{
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    // A loaded machine can deliver a click later than the pause after it: each step waits for what it shows.
    auto const popupVisible = [this](bool visible) {
        return QTest::qWaitFor([&] { return combo->isPopupVisible() == visible; }, 15000);
    };
    ASSERT_TRUE(clickAt(onHead()));
    ASSERT_TRUE(popupVisible(true));
    // Under the combo box: 8 points of margin, then rows of 24.
    ASSERT_TRUE(clickAt(combo->mapToGlobal(QPoint(60, 30 + 8 + 24 + 12))));
    EXPECT_TRUE(popupVisible(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() > 0; }, 15000));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0), (QList<QVariant>{1, -1}));
    EXPECT_EQ(combo->currentText(), "Beta");
    ASSERT_TRUE(clickAt(onHead()));
    EXPECT_TRUE(popupVisible(true)) << "the choice does not block the next click";
}

TEST_F(ComboBoxOnX11Test, ThePointerLeavingEndsTheHoverEvenWhenTheLeaveIsLost)
{
    combo->setToolTip("Pick one");
    ASSERT_TRUE(movePointer(onHead()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return tooltipShown("Pick one"); }, 5000));
    EXPECT_EQ(combo->currentState().visualState(), ui::common::VisualState::hover);

    LeaveSwallower swallower;
    combo->installEventFilter(&swallower);
    for (QWidget* child : combo->findChildren<QWidget*>())
        child->installEventFilter(&swallower);
    ASSERT_TRUE(movePointer(window->mapToGlobal(QPoint(300, 300))));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tooltipShown("Pick one"); }, 5000));
    EXPECT_EQ(combo->currentState().visualState(), ui::common::VisualState::normal);
    EXPECT_GT(swallower.swallowed, 0) << "the look ended without Qt's leave";
}

} // namespace
