#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/coach_popups/coach_popup_id.h"
#include "ui/coach_popups/coach_popup_manager.h"
#include "ui/coach_popups/coach_popup_presenter.h"
#include "ui/coach_popups/coach_popup_registrator.h"
#include "ui/coach_popups/coach_popup_widget.h"
#include "ui/settings/main_widget_settings.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ui::coach_popups;

// The manager over a window of its own with one button to point at, and a settings object of its own in the test's
// fresh store.
class HintManager : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        settings = std::make_unique<ui::settings::MainWidgetSettings>();
        settings->initFromUIRoot(QStringLiteral("hint_manager_test_%1").arg(++run));
        manager = std::make_unique<CoachPopupManager>(settings.get());
        application->setCoachPopupManager(manager.get());
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        auto* const layout = new QVBoxLayout(window.get());
        button = new QPushButton(QStringLiteral("Quickstart Template"), window.get());
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
    }

    void TearDown() override
    {
        registrator.reset();
        window.reset();
        application->setCoachPopupManager(nullptr);
        manager.reset();
        settings.reset();
        ThemedWidgets::TearDown();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    bool shown() const
    {
        CoachPopupWidget* const popup = manager->presenter()->currentPopup();
        return popup && popup->isVisible();
    }

    static inline int run = 0;
    std::unique_ptr<ui::settings::MainWidgetSettings> settings;
    std::unique_ptr<CoachPopupManager> manager;
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    std::unique_ptr<CoachPopupRegistrator> registrator;
};

// A hidden target shows nothing and marks nothing; once it is in sight, the next start shows the hint.
TEST_F(HintManager, AStartWhileTheTargetIsHiddenShowsNothingAndMarksNothing)
{
    registrator = std::make_unique<CoachPopupRegistrator>(application.get(), QuickstartTemplate, button);
    ASSERT_TRUE(registrator->isRegistered());
    manager->startTutorialForMainWindow();
    settle();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(settings->isCoachPopupViewed(QuickstartTemplate));

    showTopLevel(window.get());
    manager->startTutorialForMainWindow();
    settle();
    ASSERT_TRUE(shown());
    CoachPopupInfo const info = manager->presenter()->currentInfo();
    EXPECT_EQ(info.id, QuickstartTemplate);
    EXPECT_EQ(info.edge, Qt::RightEdge);
    EXPECT_EQ(info.target, button);
    // Started again while it shows: the same hint, still unseen.
    manager->startTutorialForMainWindow();
    settle();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(settings->isCoachPopupViewed(QuickstartTemplate));

    manager->stopCurrentTutorial();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(settings->isCoachPopupViewed(QuickstartTemplate)) << "closed counts as seen";
}

// One hint per id: a second registrator is refused and leaves the first one's hint alone when it goes; the holder
// going takes the hint away.
TEST_F(HintManager, OneRegistrationPerIdAndOnlyItsHolderTakesItBack)
{
    showTopLevel(window.get());
    registrator = std::make_unique<CoachPopupRegistrator>(application.get(), QuickstartTemplate, button);
    ASSERT_TRUE(registrator->isRegistered());
    {
        QPushButton other(QStringLiteral("other"), window.get());
        CoachPopupRegistrator second(application.get(), QuickstartTemplate, &other);
        EXPECT_FALSE(second.isRegistered());
        EXPECT_FALSE(manager->registerInfo(popupInfoById(QuickstartTemplate, &other)));
    }
    manager->startTutorialForMainWindow();
    settle();
    ASSERT_TRUE(shown()) << "the first registration still stands";
    EXPECT_EQ(manager->presenter()->currentInfo().target, button);
    manager->presenter()->closeCurrentPopup();

    registrator.reset();
    EXPECT_FALSE(manager->unregisterInfo(QuickstartTemplate)) << "gone with its holder";
    EXPECT_TRUE(manager->registerInfo(popupInfoById(QuickstartTemplate, button)));
}

// Hints the table does not have, and tutorials without hints.
TEST_F(HintManager, UnknownIdsAndEmptyTutorials)
{
    struct Case
    {
        char const* name;
        TutorialId tutorial;
        bool viewed;
    };
    Case const cases[] = {
        {"main window", MainWindowTutorial, false},
        {"another", TutorialId(1), true},
        {"negative", TutorialId(-3), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->isTutorialViewed(c.tutorial), c.viewed);
    }
    showTopLevel(window.get());
    registrator = std::make_unique<CoachPopupRegistrator>(application.get(), QuickstartTemplate, button);
    manager->startTutorial(TutorialId(1));
    settle();
    EXPECT_FALSE(shown());

    CoachPopupInfo const unknown = popupInfoById(CoachPopupId(42), button);
    EXPECT_EQ(unknown.id, CoachPopupId(42));
    EXPECT_EQ(unknown.target, button);
    EXPECT_EQ(unknown.edge, Qt::BottomEdge);
    EXPECT_EQ(unknown.offset, 0);
    EXPECT_FALSE(unknown.message);
    // A target of no hint shown: refused when null or hidden.
    CoachPopupPresenter presenter;
    EXPECT_FALSE(presenter.activatePopup(popupInfoById(QuickstartTemplate, nullptr)));
    QPushButton hidden(window.get());
    hidden.hide();
    EXPECT_FALSE(presenter.activatePopup(popupInfoById(QuickstartTemplate, &hidden)));
}

// A target destroyed while its hint shows closes the hint, which counts as seen; so does its window going.
TEST_F(HintManager, ATargetDestroyedClosesItsHint)
{
    showTopLevel(window.get());
    auto* const doomed = new QPushButton(QStringLiteral("doomed"), window.get());
    doomed->show();
    ASSERT_TRUE(manager->registerInfo(popupInfoById(QuickstartTemplate, doomed)));
    manager->startTutorialForMainWindow();
    settle();
    ASSERT_TRUE(shown());
    delete doomed;
    settle();
    EXPECT_FALSE(manager->presenter()->currentPopup());
    EXPECT_TRUE(settings->isCoachPopupViewed(QuickstartTemplate));
}

} // namespace
