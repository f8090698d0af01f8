/*
 * Tests the gallery's tab bar and the form for a new album, with real clicks and keys on shown
 * widgets. Both work by telling their host: the bar emits stateChanged() and is then asked where
 * it stands, while the form reports the typed name and waits to hear whether it is allowed. The
 * fixtures show the widget and let it settle before a test acts, and destroy it before the themed
 * base is torn down.
 */
#include "tests/ui/themed_widgets.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/tools/gallery/add_new_album_panel.h"
#include "ui/tools/gallery/gallery_tab_bar.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using ui::controls::tabs::TabButton;
using ui::tools::gallery::AddNewAlbumPanel;
using ui::tools::gallery::GalleryTabBar;

// A click as the user makes it: the button checks that the pointer is over it when the button comes up.
void clickOn(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    // Delivers what the click queued, so that its effects are there when the caller goes on.
    QCoreApplication::sendPostedEvents();
}

// Where the bar stands: which query holds and the album tab's look.
enum class Where
{
    albums,
    insideAlbum,
    recordings,
    snapshots,
};

class GalleryTabBarTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<GalleryTabBar>();
        bar->resize(300, 38);
        showTopLevel(bar.get());
        settle();
        tabs = bar->topLeftTabButtons();
        // The tests address these by position: 0 is albums, 1 recordings, 2 snapshots.
        ASSERT_EQ(tabs.size(), 3);
        // Created last, so signals sent while the bar was built and shown are not counted.
        spy = std::make_unique<QSignalSpy>(bar.get(), &GalleryTabBar::stateChanged);
    }

    void TearDown() override
    {
        spy.reset();
        bar.reset();
        ThemedWidgets::TearDown();
    }

    void click(int tab)
    {
        clickOn(tabs[tab]);
        settle();
    }

    // Checks the whole state at once. Exactly one of the four queries may hold, so a bar that
    // claims two places fails as surely as one that claims the wrong place.
    void expectAt(Where where, int albumTabState)
    {
        EXPECT_EQ(bar->isAlbumTab(), where == Where::albums);
        EXPECT_EQ(bar->isInsideAlbum(), where == Where::insideAlbum);
        EXPECT_EQ(bar->isRecordingTab(), where == Where::recordings);
        EXPECT_EQ(bar->isSnapshotTab(), where == Where::snapshots);
        // In these tests 1 stands for the album list, 2 for an open album, and 0 is what remains
        // after the host has moved to another tab.
        EXPECT_EQ(bar->albumTabState(), albumTabState);
        // Another tab chosen, the album tab shows its resting look whatever state it keeps for its return.
        EXPECT_EQ(tabs[0]->currentState().id(), tabs[0]->isSelected() ? albumTabState : 0);
    }

    std::unique_ptr<GalleryTabBar> bar;
    QVector<TabButton*> tabs;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(GalleryTabBarTest, StartsOnTheAlbumList)
{
    expectAt(Where::albums, 1);
    EXPECT_TRUE(tabs[0]->isSelected());
}

// Each step from the album list, what the bar then says and how many stateChanged() it took.
TEST_F(GalleryTabBarTest, StepsAndTheStatesTheyLeave)
{
    // The steps run on one bar, each starting where the last one ended, so reordering or removing
    // one changes what the later ones should expect.
    struct Step
    {
        char const* what;
        std::function<void()> act;
        Where where;
        int albumTabState;
        int emitted;
    };
    // The user and the host leave the album tab differently. A click on snapshots keeps state 2,
    // so a click on albums returns inside the album. A move by the host resets the state to 0, so
    // the same click opens the list with state 1. Repeating a move emits nothing, but leaving the
    // form emits once even though the place stays the same.
    std::vector<Step> const steps = {
        {"close with none open", [&] { bar->moveInAlbumTab(); }, Where::albums, 1, 0},
        {"open an album", [&] { bar->moveInInsideAlbum(); }, Where::insideAlbum, 2, 1},
        {"open again", [&] { bar->moveInInsideAlbum(); }, Where::insideAlbum, 2, 0},
        {"the user clicks snapshots", [&] { click(2); }, Where::snapshots, 2, 1},
        {"the user clicks albums: back inside", [&] { click(0); }, Where::insideAlbum, 2, 1},
        {"the chosen albums tab clicked closes the album", [&] { click(0); }, Where::albums, 1, 1},
        {"clicked once more: nothing", [&] { click(0); }, Where::albums, 1, 0},
        {"the host opens an album", [&] { bar->moveInInsideAlbum(); }, Where::insideAlbum, 2, 1},
        {"the host moves to recordings", [&] { bar->moveInRecordingTab(); }, Where::recordings, 0, 1},
        {"to recordings again", [&] { bar->moveInRecordingTab(); }, Where::recordings, 0, 0},
        {"the user clicks albums: the list, since the host closed the album", [&] { click(0); }, Where::albums, 1, 1},
        {"the host moves to snapshots", [&] { bar->moveInSnapshotTab(); }, Where::snapshots, 0, 1},
        {"the form is left", [&] { bar->deactivateAdditionMode(); }, Where::snapshots, 0, 1},
        {"the user clicks recordings", [&] { click(1); }, Where::recordings, 0, 1},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before each step, so the count below belongs to that step alone.
        spy->clear();
        step.act();
        expectAt(step.where, step.albumTabState);
        EXPECT_EQ(spy->count(), step.emitted);
    }
}

TEST_F(GalleryTabBarTest, EnteringTheSearchAsksForTheStateToBeRead)
{
    QVector<TabButton*> const all = bar->tabButtons();
    TabButton* search = nullptr;
    // The search button has no accessor used here; it is found as the one among all the buttons
    // that is not a top left tab.
    for (TabButton* const button : all)
        if (!tabs.contains(button))
            search = button;
    ASSERT_NE(search, nullptr);
    clickOn(search);
    settle();
    EXPECT_TRUE(bar->searchModeIsActivated());
    EXPECT_EQ(spy->count(), 1);
    // Search lies over the current place and does not replace it: the bar still answers that it is
    // on the album list.
    expectAt(Where::albums, 1);
}

class AddNewAlbumPanelTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        form = std::make_unique<AddNewAlbumPanel>();
        form->resize(300, 200);
        // The children are looked up by object name, so renaming one of them in the form makes
        // every test of this fixture stop in SetUp().
        field = form->findChild<ui::controls::LineEdit*>(QStringLiteral("galleryAlbumNameField"));
        create = form->findChild<ui::controls::FlatButton*>(QStringLiteral("galleryCreateAlbumButton"));
        cancel = form->findChild<ui::controls::FlatButton*>(QStringLiteral("galleryCancelAlbumButton"));
        back = form->findChild<ui::controls::IconedButton*>(QStringLiteral("galleryAlbumFormBackButton"));
        ASSERT_TRUE(field && create && cancel && back);
        showTopLevel(form.get());
        QApplication::setActiveWindow(form.get());
        // Keyboard focus works only in the active window; without this wait the typed keys could
        // be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        settle();
    }

    void TearDown() override
    {
        form.reset();
        ThemedWidgets::TearDown();
    }

    // Types at the end of whatever the field holds, one key at a time. It does not clear the field
    // first.
    void type(QString const& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        settle();
    }

    std::unique_ptr<AddNewAlbumPanel> form;
    ui::controls::LineEdit* field = nullptr;
    ui::controls::FlatButton* create = nullptr;
    ui::controls::FlatButton* cancel = nullptr;
    ui::controls::IconedButton* back = nullptr;
};

TEST_F(AddNewAlbumPanelTest, TheHostDecidesAndCreateSendsTheNameAsTyped)
{
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(create->isEnabled());
    QSignalSpy typed(form.get(), &AddNewAlbumPanel::typedNewAlbumName);
    QSignalSpy created(form.get(), &AddNewAlbumPanel::requestCreateNewAlbum);
    type(QStringLiteral(" Trip "));
    // One signal for each key: two spaces and four letters. The spaces are kept, both here and in
    // the name sent on creation.
    EXPECT_EQ(typed.count(), 6);
    EXPECT_EQ(form->currentTypedName(), QStringLiteral(" Trip "));
    // The form judges nothing: only the host's answer enables the button.
    EXPECT_FALSE(create->isEnabled());
    form->allowedAlbumName(true);
    EXPECT_TRUE(create->isEnabled());
    clickOn(create);
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toString(), QStringLiteral(" Trip "));
    form->allowedAlbumName(false);
    EXPECT_FALSE(create->isEnabled());
    // A click on the disabled button must send nothing, so the count stays at the 1 from before.
    clickOn(create);
    EXPECT_EQ(created.count(), 1);
}

TEST_F(AddNewAlbumPanelTest, CancelAndBackAskToCloseAndAShownFormStartsEmpty)
{
    QSignalSpy closing(form.get(), &AddNewAlbumPanel::requestToClose);
    // The casts give the list a single element type, which it could not deduce from two different
    // button classes.
    for (ui::controls::BaseButton* const button :
         {static_cast<ui::controls::BaseButton*>(cancel), static_cast<ui::controls::BaseButton*>(back)}) {
        type(QStringLiteral("Holidays"));
        // Enabling the button first gives the last check its meaning: showing the form again has
        // to withdraw the host's earlier answer as well as empty the field.
        form->allowedAlbumName(true);
        int const before = closing.count();
        clickOn(button);
        EXPECT_EQ(closing.count(), before + 1);
        // The button only asks; hiding the form is the host's part, played here by the test.
        form->hide();
        form->show();
        settle();
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(create->isEnabled());
    }
}

} // namespace
