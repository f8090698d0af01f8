#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/splitting_manager.h"

#include <QApplication>
#include <QLayout>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace splitting_test {

using ui::video::SplittingManager;

// At 72 DPI a design point is a pixel: the splitter is 2 pixels high.
constexpr int S = 2;

// A part with the smallest and the preferred height a test gives it. Like a container whose layout asks for a
// minimum, it says so in its hint; a fixed minimum of the widget would hold back any geometry below it.
class Part : public QWidget
{
public:
    explicit Part(int minimum, int hint = -1) : minimum(minimum), hint(hint) {}
    QSize minimumSizeHint() const override { return QSize(10, minimum); }
    QSize sizeHint() const override { return QSize(100, hint); }

    int minimum;
    int hint;
};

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

// The manager on interface settings of the test's own, with no main window to resize.
class SplittingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { settings = std::make_unique<ui::settings::Settings>(); }

    void TearDown() override
    {
        manager.reset();
        host.reset();
        settings.reset();
    }

    void storeRatio(double ratio) { settings->mainWidgetSettings()->setSplittingManagerSizeRatio(ratio); }

    // Read back from the store, as at the next start, not from the object that wrote it.
    double persistedRatio() const
    {
        settings->save(true);
        return ui::settings::Settings().mainWidgetSettings()->getSplittingManagerSizeRatio();
    }

    // The manager over the two parts, shown at the available height (the splitter's height on top).
    void build(double ratio, int available, Part* top, Part* bottom)
    {
        storeRatio(ratio);
        this->top = top;
        this->bottom = bottom;
        // Inside a window, as in the program: a top-level owner would be held to the layout's minimum height.
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 440, available + S + 40);
        manager = std::make_unique<SplittingManager>(top, bottom, settings.get(), nullptr);
        manager->setParent(host.get());
        manager->setGeometry(0, 20, 400, available + S);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (manager && manager->layout())
            manager->layout()->activate();
        QCoreApplication::processEvents();
    }

    int topShare() const { return top->height() - S; }

    // A drag of the splitter with the real pointer, from its grip through `via` to `to` (in the manager's
    // coordinates). Each step waits until the program has had its event: the button down (the press carries the
    // pointer's place on the grip), the splitter asked to each place, the button up.
    void drag(QPoint via, QPoint to)
    {
        QWidget* const splitter = manager->splitter();
        QSignalSpy moves(splitter, SIGNAL(requestMoveTo(int)));
        QSignalSpy released(splitter, SIGNAL(mouseReleased()));
        ASSERT_TRUE(moves.isValid());
        ASSERT_TRUE(released.isValid());
        auto const movedTo = [&](int y) {
            return QTest::qWaitFor([&] { return !moves.isEmpty() && moves.last().at(0).toInt() == y; }, 10000);
        };
        ASSERT_TRUE(movePointer(splitter->mapToGlobal(QPoint(200, 1))));
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }, 10000));
        ASSERT_TRUE(movePointer(manager->mapToGlobal(via)));
        ASSERT_TRUE(movedTo(via.y()));
        ASSERT_TRUE(movePointer(manager->mapToGlobal(to)));
        ASSERT_TRUE(movedTo(to.y()));
        ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return released.count() == 1; }, 10000));
        settle();
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::settings::Settings> settings;
    std::unique_ptr<SplittingManager> manager;
    Part* top = nullptr;
    Part* bottom = nullptr;
};

struct SplitCase
{
    char const* what;
    double ratio;
    int available;
    int topMinimum;
    int bottomMinimum;
    int bottomHint;
    int expectedTop;
    int expectedBottom;
};

TEST_F(SplittingManagerTest, SharesTheHeightByRatioMinimaAndHint)
{
    SplitCase const cases[] = {
        {"the ratio alone", 0.7, 600, 10, 10, -1, 420, 180},
        {"a hint caps the bottom, the top takes the rest", 0.7, 600, 10, 10, 150, 450, 150},
        {"a hint above the share changes nothing", 0.7, 600, 10, 10, 400, 420, 180},
        {"the bottom's minimum shrinks the top", 0.7, 600, 10, 250, -1, 350, 250},
        {"the top's minimum shrinks the bottom", 0.2, 600, 300, 10, -1, 300, 300},
        {"minima that cannot both fit split in halves", 0.7, 100, 80, 70, -1, 50, 50},
        {"the larger top minimum keeps the rest when the bottom is small", 0.7, 100, 90, 20, -1, 80, 20},
    };
    for (SplitCase const& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.ratio, c.available, new Part(c.topMinimum), new Part(c.bottomMinimum, c.bottomHint));
        EXPECT_EQ(topShare(), c.expectedTop);
        EXPECT_EQ(bottom->height(), c.expectedBottom);
        EXPECT_EQ(bottom->y(), manager->height() - c.expectedBottom) << "the bottom ends at the manager's end";
        // The splitter lies over the lowest pixels of the top part.
        EXPECT_EQ(manager->splitter()->geometry(), QRect(0, c.expectedTop, 400, S));
        manager.reset();
    }
}

// A hidden part gives the other the whole height; the splitter stays over the top part's last pixels.
TEST_F(SplittingManagerTest, AHiddenPartLeavesTheWholeHeightToTheOther)
{
    build(0.7, 600, new Part(0), new Part(10));
    bottom->hide();
    settle();
    EXPECT_EQ(top->height(), 600 + S);
    EXPECT_EQ(manager->splitter()->y(), 600);
    EXPECT_EQ(manager->layout()->minimumSize().height(), S) << "a hidden part counts nothing";

    bottom->show();
    top->hide();
    settle();
    EXPECT_EQ(top->height(), S) << "the hidden top lies under the splitter";
    EXPECT_EQ(bottom->geometry(), QRect(0, S, 400, 600));

    top->show();
    settle();
    EXPECT_EQ(topShare(), 420);
}

// A drag with the real pointer sets the ratio, stops at the top part's minimum, and the ratio outlives the run.
TEST_F(SplittingManagerTest, DraggingTheSplitterSetsAndPersistsTheRatio)
{
    build(0.7, 600, new Part(100), new Part(50));
    drag(QPoint(200, 281), QPoint(200, 301));
    if (HasFatalFailure())
        return;
    double const dragged = 301.0 / manager->height();
    EXPECT_NEAR(manager->sizeRatio(), dragged, 1e-9);
    EXPECT_EQ(topShare(), int(600 * dragged));
    EXPECT_NEAR(persistedRatio(), dragged, 1e-9);

    // Far above the top part's minimum: held at it.
    drag(QPoint(200, 10), QPoint(200, 5));
    if (HasFatalFailure())
        return;
    EXPECT_NEAR(manager->sizeRatio(), 100.0 / manager->height(), 1e-9);
    EXPECT_GE(topShare(), 100);
    EXPECT_NEAR(persistedRatio(), 100.0 / manager->height(), 1e-9);

    // A new manager starts from what was stored.
    manager.reset();
    build(persistedRatio(), 600, new Part(100), new Part(50));
    EXPECT_NEAR(manager->sizeRatio(), 100.0 / (600 + S), 1e-9);
}

// A damaged store must not take the picture away: a ratio outside (0, 1) reads as the default.
TEST_F(SplittingManagerTest, AStoredRatioOutsideTheRangeReadsAsTheDefault)
{
    for (double const damaged : {0.0, -0.5, 1.0, 7.0}) {
        SCOPED_TRACE(damaged);
        build(damaged, 600, new Part(10), new Part(10));
        EXPECT_DOUBLE_EQ(manager->sizeRatio(), 0.7);
        EXPECT_EQ(topShare(), 420);
        manager.reset();
    }
}

// Locking disables the splitter; without a main window the requested adjustment cannot happen and the layout stays
// the normal one.
TEST_F(SplittingManagerTest, LockingDisablesTheSplitter)
{
    build(0.7, 600, new Part(10), new Part(10));
    manager->lockBottomPart(true, true);
    EXPECT_FALSE(manager->splitter()->isEnabled());
    bottom->hide();
    settle();
    EXPECT_EQ(top->height(), 600 + S);
    manager->lockBottomPart(false, false);
    EXPECT_TRUE(manager->splitter()->isEnabled());
    bottom->show();
    settle();
    EXPECT_EQ(topShare(), 420);
}

} // namespace splitting_test
