#include "tests/support/test_main.h"
#include "ui/helpers/mac/native_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// Real widgets and windows of the offscreen platform.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::helpers::mac::getWindowLevel;
using ui::helpers::mac::makeFirstResponder;
using ui::helpers::mac::setWindowLevel;

bool staysOnTop(QWidget& window)
{
    bool const widget = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    bool const native = window.windowHandle() && window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    EXPECT_EQ(widget, native) << "the widget and its native window disagree";
    return widget && native;
}

TEST(NativeWindowLevel, IsKeptPerWindowAndRaisesItAboveTheNormalLevel)
{
    QWidget window;
    QWidget* child = new QWidget(&window);
    QWidget other;
    EXPECT_EQ(getWindowLevel(&window), 0);

    struct Step
    {
        int level;
        bool onTop;
    } const steps[] = {{3, true}, {25, true}, {0, false}, {-1, false}, {1, true}, {0, false}};
    for (Step const& step : steps) {
        // Asked through a child, the level is its window's.
        setWindowLevel(child, step.level);
        EXPECT_EQ(getWindowLevel(&window), step.level);
        EXPECT_EQ(getWindowLevel(child), step.level);
        EXPECT_EQ(staysOnTop(window), step.onTop) << "level " << step.level;
    }
    // The child did not become a native window of its own, and other windows keep their level.
    EXPECT_FALSE(child->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(getWindowLevel(&other), 0);
    EXPECT_FALSE(other.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // No widget, nothing done.
    setWindowLevel(nullptr, 4);
    EXPECT_EQ(getWindowLevel(nullptr), 0);
    makeFirstResponder(nullptr);
}

TEST(NativeWindowLevel, AShownWindowStaysShownWhereItWas)
{
    QWidget window;
    window.setGeometry(40, 50, 200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<QWindow> const handle = window.windowHandle();

    setWindowLevel(&window, 8);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowHandle(), handle.data()) << "the native window was made again";
    EXPECT_TRUE(staysOnTop(window));
    EXPECT_EQ(window.geometry(), QRect(40, 50, 200, 120));

    setWindowLevel(&window, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(staysOnTop(window));
}

TEST(NativeWindowFirstResponder, ActivatesTheWindowAndTakesTheFocusFromItsChildren)
{
    QWidget first;
    auto* edit = new QLineEdit(&first);
    (new QVBoxLayout(&first))->addWidget(edit);
    first.setGeometry(0, 0, 200, 80);
    QWidget second;
    auto* secondEdit = new QLineEdit(&second);
    (new QVBoxLayout(&second))->addWidget(secondEdit);
    second.setGeometry(300, 0, 200, 80);

    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    first.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    ASSERT_TRUE(edit->hasFocus());

    // Asked through a child of the other window: that window becomes the active one, with the focus on itself.
    secondEdit->setFocus();
    makeFirstResponder(secondEdit);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_EQ(QApplication::focusWidget(), &second);
    EXPECT_FALSE(secondEdit->hasFocus());

    // And back: the line edit that had the focus gives it up to its window.
    makeFirstResponder(&first);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_EQ(QApplication::focusWidget(), &first);
    EXPECT_FALSE(edit->hasFocus());
}

} // namespace
