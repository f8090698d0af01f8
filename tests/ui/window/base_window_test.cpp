#include "ui/window/base_window.h"
#include "ui/window/window_header_color.h"

#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

VZ_TEST_MAIN(base_window_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::window::BaseWindow;

QColor const headerTint(0xED, 0xF6, 0xFA);

// A main widget of one colour, so that the pictures show what fills the window.
class Filler : public QWidget
{
public:
    explicit Filler(QColor color) { setPalette(QPalette(color)), setAutoFillBackground(true); }
    QSize sizeHint() const override { return QSize(120, 80); }
};

void settle(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (window.layout())
        window.layout()->activate();
    QApplication::processEvents();
}

void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BaseWindow, IsANativeTopLevelWindowTintedWithTheHeaderColour)
{
    EXPECT_EQ(ui::style6::getWindowHeaderColor(), headerTint);
    EXPECT_EQ(&ui::style6::getWindowHeaderColor(), &ui::style6::getWindowHeaderColor());

    BaseWindow window;
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.windowFlags() & Qt::Window);
    EXPECT_TRUE(window.testAttribute(Qt::WA_NativeWindow));
    // Native from construction: the window system's window exists before it is ever shown.
    EXPECT_NE(window.windowHandle(), nullptr);
    EXPECT_FALSE(window.isVisible());

    auto* const layout = qobject_cast<QVBoxLayout*>(window.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->count(), 0);

    window.setTitle(QStringLiteral("Messages"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Messages"));
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Messages"));

    // Without a main widget the window shows the tint alone.
    window.resize(200, 140);
    settle(window);
    QImage const image = test_support::widgetPicture(window);
    for (QPoint const p : {QPoint(0, 0), QPoint(100, 70), QPoint(199, 139)})
        EXPECT_EQ(QColor(image.pixel(p)), headerTint) << p.x() << "," << p.y();
    test_support::keepWidgetPicture(window, QStringLiteral("base_window_empty"));
}

TEST(BaseWindow, TheMainWidgetFillsTheWindow)
{
    BaseWindow window;
    QPointer<QWidget> const main = new Filler(QColor(0x33, 0x66, 0x99));
    window.setMainWidget(main);
    EXPECT_EQ(main->parentWidget(), &window);
    window.resize(240, 160);
    settle(window);
    EXPECT_EQ(main->geometry(), window.rect());
    EXPECT_EQ(window.layout()->itemAt(0)->widget(), main.data());
    QImage const image = test_support::widgetPicture(window);
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(0x33, 0x66, 0x99));
    test_support::keepWidgetPicture(window, QStringLiteral("base_window_main_widget"));

    window.resize(300, 200);
    window.layout()->activate();
    EXPECT_EQ(main->geometry(), window.rect());
}

TEST(BaseWindow, SettingTheSameMainWidgetAgainKeepsIt)
{
    BaseWindow window;
    QPointer<QWidget> const main = new Filler(Qt::darkGreen);
    window.setMainWidget(main);
    window.setMainWidget(main);
    deleteLaterNow();
    ASSERT_TRUE(main);
    EXPECT_EQ(window.layout()->count(), 1);
    EXPECT_EQ(main->parentWidget(), &window);
}

// The widget replaced may still be running the handler that asked for the change, so it outlives the call and
// goes only when control returns to the event loop.
TEST(BaseWindow, AReplacedMainWidgetLeavesTheLayoutAtOnceAndIsDeletedLater)
{
    BaseWindow window;
    window.resize(200, 120);
    QPointer<QWidget> const first = new Filler(Qt::darkRed);
    QPointer<QWidget> const second = new Filler(Qt::darkBlue);
    window.setMainWidget(first);
    settle(window);

    window.setMainWidget(second);
    ASSERT_TRUE(first);
    EXPECT_EQ(window.layout()->count(), 1);
    EXPECT_EQ(window.layout()->itemAt(0)->widget(), second.data());
    // The new widget is shown from the event loop, without deferred deletions running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(first);
    window.layout()->activate();
    EXPECT_EQ(second->geometry(), window.rect());
    deleteLaterNow();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);

    // Null takes the main widget away too, and leaves the bare tint.
    window.setMainWidget(nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(window.layout()->count(), 0);
    deleteLaterNow();
    EXPECT_FALSE(second);
    QApplication::processEvents();
    QImage const image = test_support::widgetPicture(window);
    EXPECT_EQ(QColor(image.pixel(100, 60)), headerTint);
    test_support::keepWidgetPicture(window, QStringLiteral("base_window_main_widget_removed"));

    // Null again is no change.
    window.setMainWidget(nullptr);
    EXPECT_EQ(window.layout()->count(), 0);
}

// A subclass that deletes its main widget itself, rather than replacing it, leaves the window nothing stale to
// remove or delete a second time.
TEST(BaseWindow, AMainWidgetDeletedByItsOwnerIsForgotten)
{
    BaseWindow window;
    auto* const gone = new Filler(Qt::darkCyan);
    window.setMainWidget(gone);
    delete gone;
    EXPECT_EQ(window.layout()->count(), 0);

    QPointer<QWidget> const next = new Filler(Qt::darkMagenta);
    window.setMainWidget(next);
    deleteLaterNow();
    ASSERT_TRUE(next);
    EXPECT_EQ(window.layout()->count(), 1);
    EXPECT_EQ(window.layout()->itemAt(0)->widget(), next.data());
}

TEST(BaseWindow, TheWindowsOwnDeletionTakesItsMainWidgetAlong)
{
    QPointer<QWidget> main = new Filler(Qt::gray);
    {
        BaseWindow window;
        window.setMainWidget(main);
    }
    EXPECT_FALSE(main);
}

// A subclass sees every change event in its own handler; handed up to the base window they stop there, so a
// font change, for instance, does not repaint the window as QWidget's handler would.
class RecordingWindow : public BaseWindow
{
public:
    std::vector<QEvent::Type> changes;

protected:
    void changeEvent(QEvent* event) override
    {
        changes.push_back(event->type());
        BaseWindow::changeEvent(event);
    }
};

using test_support::PaintCounter;

TEST(BaseWindow, ChangeEventsReachTheSubclassButStopAtTheBase)
{
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 7);

    // For comparison: the same change on a plain window repaints it, on Qt's update timer.
    QWidget plain;
    plain.resize(160, 100);
    settle(plain);
    PaintCounter plainCounter(&plain);
    plain.setFont(font);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plainCounter.paints > 0; }, 2000));

    RecordingWindow window;
    window.resize(160, 100);
    settle(window);
    window.changes.clear();
    PaintCounter counter(&window);
    window.setFont(font);
    QTest::qWait(200);
    EXPECT_EQ(counter.paints, 0);

    window.setPalette(QPalette(Qt::red));

    window.setWindowState(Qt::WindowMaximized);
    window.setEnabled(false);
    QApplication::processEvents();
    auto const saw = [&](QEvent::Type type) {
        return std::find(window.changes.begin(), window.changes.end(), type) != window.changes.end();
    };
    EXPECT_TRUE(saw(QEvent::FontChange));
    EXPECT_TRUE(saw(QEvent::PaletteChange));
    EXPECT_TRUE(saw(QEvent::WindowStateChange));
    EXPECT_TRUE(saw(QEvent::EnabledChange));
    // The state change itself is the window system's and still takes effect.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

} // namespace
