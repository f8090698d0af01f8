// The split's window adjustment in the whole program: showing the bottom part grows the main window so that the
// picture keeps its height, hiding it shrinks the window again, and a window that cannot take the height it was
// asked for gets the normal split after a short wait.

#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "ui/main/main_window.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/splitting_manager.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

VZ_TEST_MAIN(whole_program_split)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace splitting_window_test {

constexpr int S = 2;

// Keeps the manager over the whole window, as the window's content layout would.
class FollowWindow : public QObject
{
public:
    FollowWindow(QWidget* window, QWidget* follower) : window(window), follower(follower)
    {
        window->installEventFilter(this);
        follow();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            follow();
        return false;
    }
    void follow()
    {
        follower->setGeometry(window->rect());
        follower->raise();
    }
    QWidget* window;
    QWidget* follower;
};

// A part whose smallest height is what the test gives it, as a container's layout asks for it, and that would
// like far more than it gets, so that no preferred height caps the split.
class Part : public QWidget
{
public:
    explicit Part(int minimum) : minimum(minimum) {}
    QSize minimumSizeHint() const override { return QSize(10, minimum); }
    QSize sizeHint() const override { return QSize(100, 2000); }
    int minimum;
};

class SplittingWindow : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        build(true);
        window = application->window();
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->isMaximized());
        window->setGeometry(QRect(50, 50, 900, 600));
        QTest::qWait(300);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));

        // The lite layout's bottom part: the bar that always shows, and the scenes panel that the user toggles.
        top = new Part(100);
        bottom = new QWidget;
        auto* const layout = new QVBoxLayout(bottom);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const bar = new QWidget;
        bar->setFixedHeight(46);
        layout->addWidget(bar);
        scenes = new Part(95);
        layout->addWidget(scenes);
        // On settings of its own at the default ratio, in the program's main window.
        settings = std::make_unique<ui::settings::Settings>();
        settings->mainWidgetSettings()->setSplittingManagerSizeRatio(0.7);
        manager = new ui::video::SplittingManager(top, bottom, settings.get(), window);
        manager->setParent(window->windowWidget());
        follower = std::make_unique<FollowWindow>(window->windowWidget(), manager);
        manager->show();
        scenes->hide();
        manager->lockBottomPart(true, false);
        settle(200);
    }

    void TearDown() override
    {
        follower.reset();
        delete manager;
        settings.reset();
        AssemblyTest::TearDown();
    }

    static void settle(int ms)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }

    int height() const { return window->windowWidget()->height(); }
    int picture() const { return top->height() - S; }

    ui::main::MainWindow* window = nullptr;
    Part* top = nullptr;
    QWidget* bottom = nullptr;
    Part* scenes = nullptr;
    std::unique_ptr<ui::settings::Settings> settings;
    ui::video::SplittingManager* manager = nullptr;
    std::unique_ptr<FollowWindow> follower;
};

TEST_F(SplittingWindow, ShowingTheScenesPanelGrowsTheWindowAndThePictureKeepsItsHeight)
{
    int const before = height();
    int const pictureBefore = picture();
    ASSERT_EQ(bottom->height(), 46) << "locked: the bar alone";

    manager->lockBottomPart(false, true);
    scenes->show();
    int const wanted = int(std::ceil(pictureBefore / 0.7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return height() == wanted + S; }, 5000))
        << "the window is " << height() << " high, " << wanted + S << " was asked for";
    settle(100);
    EXPECT_GT(height(), before);
    EXPECT_EQ(picture(), pictureBefore) << "the picture kept its height";
    EXPECT_EQ(bottom->height(), wanted - pictureBefore);

    // Hidden again: the window gives back what the panel took beyond the bar.
    manager->lockBottomPart(true, true);
    scenes->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return height() < wanted + S; }, 5000));
    settle(700);
    EXPECT_EQ(height(), pictureBefore + S + 46);
    EXPECT_EQ(picture(), pictureBefore);
    EXPECT_EQ(bottom->height(), 46);
}

// A window held at its height never reaches the height that was asked for: after half a second the split is laid
// out for the height it has, instead of waiting for ever.
TEST_F(SplittingWindow, AHeightTheWindowCannotTakeEndsInTheNormalSplit)
{
    int const held = height();
    window->windowWidget()->setMaximumHeight(held);
    manager->lockBottomPart(false, true);
    scenes->show();
    settle(100);
    int const available = held - S;
    // Meanwhile the picture keeps its size: the pass waits for the resize.
    EXPECT_NE(bottom->height(), available - int(available * 0.7));
    settle(700);
    EXPECT_EQ(height(), held);
    EXPECT_EQ(picture(), int(available * 0.7));
    EXPECT_EQ(bottom->height(), available - int(available * 0.7));
    window->windowWidget()->setMaximumHeight(QWIDGETSIZE_MAX);
}

// A maximized window is not resized: showing the bottom part then splits the height the window has.
TEST_F(SplittingWindow, AMaximizedWindowIsNotResized)
{
    window->windowWidget()->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 5000));
    settle(300);
    int const maximized = height();
    manager->lockBottomPart(false, true);
    scenes->show();
    settle(700);
    EXPECT_EQ(height(), maximized) << "no resize while maximized";
    int const available = maximized - S;
    EXPECT_EQ(picture(), int(available * 0.7)) << "the normal split";
    window->showNormal();
}

} // namespace splitting_window_test
