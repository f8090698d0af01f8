// The move-effects page over a real catalogue: what it shows for a pack, the selection and its counts, the move
// through the manager with both grids following, the refused choices, the saved scroll positions and the catalogue
// changing under the open page; and its window: one dialog however often it is asked for, closed by the page.
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/move_effects_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/tools/effects/pack_item_widget.h"
#include "ui/tools/effects/sorted_item_collection.h"

#include <QCollator>

VZ_USE_TEST_MAIN(interface_application);

namespace move_effects_test {

// Adds nothing to the fixture. It gives the page tests a suite of their own, without the dialog
// host that the window tests set up.
class MoveEffectsPage : public MoveEffectsTest
{
};

TEST_F(MoveEffectsPage, OpenedForAPackShowsEveryEffectBesideThePack)
{
    openPage(autumn);
    ui::controls::ComboBox* const from = page->packList(source);
    ui::controls::ComboBox* const to = page->packList(destination);
    EXPECT_EQ(from->currentText(), QStringLiteral("All Effects"));
    // rows() puts the star on the current entry, so this one comparison shows that "All Effects"
    // is both first and chosen.
    EXPECT_EQ(rows(from).first(), QStringLiteral("All Effects*"));
    EXPECT_TRUE(rows(from).contains(QStringLiteral("Autumn")));
    EXPECT_EQ(to->currentText(), QStringLiteral("Autumn"));
    // Only packs effects may go into are destinations: not "All Effects", not the built-in animated pictures.
    EXPECT_FALSE(rows(to).contains(QStringLiteral("All Effects")));
    for (core::facade::EffectPackRecord const& record : catalog().packs())
        EXPECT_EQ(rowNamed(to, record.name) >= 0, record.categoryType != 12) << record.name.toStdString();

    // The source grid holds every effect in the grids' order, the destination the pack's.
    EXPECT_EQ(int(page->grid(source)->items().size()), catalog().effects().size());
    // A copy is sorted and compared with the grid, so the order is checked without naming the
    // built-in effects that are listed too.
    std::vector<ItemPtr> sorted = page->grid(source)->items();
    ui::tools::effects::sortItemsVector(sorted);
    EXPECT_EQ(sorted, page->grid(source)->items());
    EXPECT_EQ(ownNames(source), (QStringList{"Apple", "Birch", "Cedar", "Dune"}));
    // The destination can be compared in full, because Autumn holds nothing but the two effects
    // the fixture put there. The source needs ownNames() to filter out the built-in ones.
    EXPECT_EQ(gridNames(destination), (QStringList{"Apple", "Birch"}));
    EXPECT_FALSE(barShown());
}

TEST_F(MoveEffectsPage, ThreeSelectedWithOneInTheDestinationMoveTwo)
{
    openPage(autumn);
    // Alone, an effect already in the destination is counted as selected but cannot move: no bar.
    clickTile(apple);
    EXPECT_TRUE(presenter()->isSelected(itemOf(apple)));
    EXPECT_EQ(selectedText(), QStringLiteral("1 effects selected"));
    // The button counts the selected effects that are not in the destination yet: one selected,
    // one already in Autumn, so 0.
    EXPECT_EQ(moveText(), QStringLiteral("Move (0)"));
    EXPECT_FALSE(barShown());

    clickTile(cedar);
    clickTile(dune);
    EXPECT_EQ(selectedText(), QStringLiteral("3 effects selected"));
    // Apple, Cedar and Dune are selected and Apple is in Autumn already, so 3 - 1 = 2 can move.
    EXPECT_EQ(moveText(), QStringLiteral("Move (2)"));
    EXPECT_TRUE(barShown());
    // The grid's delegate reports a selection of its own, checked here apart from the presenter's.
    // Being a set, it does not depend on the order of the clicks.
    EXPECT_EQ(page->delegate(source)->selectedEffects(),
              (std::set<ItemPtr>{itemOf(apple), itemOf(cedar), itemOf(dune)}));

    emit page->moveButton()->clicked(Qt::NoModifier);
    // Both effects are awaited together, so that the checks below do not see a half-finished move.
    ASSERT_TRUE(waitFor([&] { return packOf(cedar) == autumn && packOf(dune) == autumn; }));
    EXPECT_EQ(packOf(apple), autumn);
    EXPECT_EQ(packOf(birch), autumn);
    EXPECT_TRUE(presenter()->selection().empty());
    EXPECT_TRUE(page->delegate(source)->selectedEffects().empty());
    EXPECT_FALSE(barShown());
    // The moved effects come in at the top of the destination; "All Effects" keeps them all.
    ASSERT_TRUE(waitFor([&] { return gridNames(destination).size() == 4; }));
    QStringList const arrived = gridNames(destination);
    EXPECT_EQ(arrived.mid(2), (QStringList{"Apple", "Birch"}));
    // The two newcomers are compared as a set, since their order between themselves is left open.
    // The two that were there before are compared as a list and must keep their order.
    EXPECT_EQ(QSet<QString>(arrived.begin(), arrived.begin() + 2), (QSet<QString>{"Cedar", "Dune"}));
    EXPECT_EQ(ownNames(source), (QStringList{"Apple", "Birch", "Cedar", "Dune"}));
}

TEST_F(MoveEffectsPage, ASecondClickDeselectsAndDestinationTilesSelectNothing)
{
    openPage(autumn);
    clickTile(cedar);
    clickTile(cedar);
    EXPECT_TRUE(presenter()->selection().empty());
    EXPECT_TRUE(page->delegate(source)->selectedEffects().empty());
    EXPECT_FALSE(barShown());

    // The click goes to Birch's tile in the destination grid. The source grid shows Birch as well,
    // and there the same click would select it.
    clickTile(birch, destination);
    EXPECT_TRUE(presenter()->selection().empty());
    EXPECT_EQ(selectedText(), QStringLiteral("0 effects selected"));
}

TEST_F(MoveEffectsPage, TheOtherColumnsPackIsRefusedInEitherListBox)
{
    openPage(autumn);
    // choose() makes the row current before it reports the pick, so the box already shows Autumn
    // when the page refuses it. The text check below therefore proves that the box was put back.
    choose(page->packList(source), rowNamed(page->packList(source), QStringLiteral("Autumn")));
    settle();
    EXPECT_EQ(presenter()->sourcePack(), presenter()->allEffectsPack());
    EXPECT_EQ(page->packList(source)->currentText(), QStringLiteral("All Effects"));

    // A source pack is refused as the destination.
    choose(page->packList(source), rowNamed(page->packList(source), QStringLiteral("Winter")));
    settle();
    // Fatal on failure, because the refusal tested next only means something while Winter is the
    // source.
    ASSERT_EQ(presenter()->sourcePack()->packID(), winter);
    EXPECT_EQ(page->packList(source)->currentText(), QStringLiteral("Winter"));
    EXPECT_EQ(ownNames(source), (QStringList{"Cedar"}));
    choose(page->packList(destination), rowNamed(page->packList(destination), QStringLiteral("Winter")));
    settle();
    EXPECT_EQ(presenter()->destinationPack()->packID(), autumn);
    EXPECT_EQ(page->packList(destination)->currentText(), QStringLiteral("Autumn"));
    EXPECT_EQ(gridNames(destination), (QStringList{"Apple", "Birch"}));
}

TEST_F(MoveEffectsPage, EachColumnReturnsToWhereItWasWhenItsPackWasLeft)
{
    // Enough effects in Autumn for its grid to scroll in either column.
    for (int i = 0; i < 12; ++i)
        addPicture(QStringLiteral("Filler %1").arg(i, 2, 10, QLatin1Char('0')), autumn);
    // Spring stays empty. It gives the destination column somewhere to go that is neither Autumn
    // nor Winter, and that cannot scroll.
    int const spring = createPack(QStringLiteral("Spring"));
    openPage(winter);
    ui::containers::scrolling::ScrollArea* const fromScroll = page->scrollArea(source);
    ui::containers::scrolling::ScrollArea* const toScroll = page->scrollArea(destination);

    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Autumn")));
    settle();
    EXPECT_EQ(fromScroll->viewedPos(), 0) << "a pack shown for the first time starts at the top";
    fromScroll->moveViewedPos(300);
    settle();
    // The position is read back instead of taken to be 300, as the area may stop earlier. The
    // check that it is above 0 keeps the later comparison from passing with a grid that never
    // scrolled.
    int const left = fromScroll->viewedPos();
    ASSERT_GT(left, 0);
    // Back through a pack too short to scroll.
    presenter()->changeMoveToPack(packNamed(QStringLiteral("Spring")));
    // Winter was the destination up to the line before. The destination has to leave it first,
    // because a column does not take the pack that the other one shows.
    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Winter")));
    settle();
    EXPECT_EQ(fromScroll->viewedPos(), 0);
    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Autumn")));
    settle();
    EXPECT_EQ(fromScroll->viewedPos(), left);

    // The destination keeps its own positions.
    presenter()->changeMoveFromPack(presenter()->allEffectsPack());
    // Autumn is free for this column only because the source has just gone back to "All Effects".
    presenter()->changeMoveToPack(packNamed(QStringLiteral("Autumn")));
    settle();
    EXPECT_EQ(fromScroll->viewedPos(), 0) << "\"All Effects\" was left at the top";
    settle();
    // The source column left this same pack at a position above 0. Starting at 0 here shows that
    // the two columns do not share what they remember.
    EXPECT_EQ(toScroll->viewedPos(), 0);
    toScroll->moveViewedPos(200);
    settle();
    int const leftTo = toScroll->viewedPos();
    ASSERT_GT(leftTo, 0);
    // From here the destination changes by pack ID through the page, not through the presenter as
    // above. Positions must be kept on this route too.
    page->selectDestinationEffectPack(spring);
    settle();
    EXPECT_EQ(toScroll->viewedPos(), 0);
    page->selectDestinationEffectPack(autumn);
    settle();
    EXPECT_EQ(toScroll->viewedPos(), leftTo);
}

TEST_F(MoveEffectsPage, MovingOutOfASourcePackTakesItsTilesToTheTopOfTheDestination)
{
    // With a second effect in Winter, the source grid still has a tile left after the move, so the
    // test can tell one tile leaving from the whole grid being emptied.
    EffectHash const elm = addPicture(QStringLiteral("Elm"), winter);
    openPage(autumn);
    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Winter")));
    settle();
    ASSERT_EQ(gridNames(source), (QStringList{"Cedar", "Elm"}));
    clickTile(elm);
    emit page->moveButton()->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return gridNames(source) == QStringList{"Cedar"}; }));
    // By name Elm would come after Birch. Standing first shows that arrivals go on top and are not
    // sorted in.
    EXPECT_EQ(gridNames(destination), (QStringList{"Elm", "Apple", "Birch"}));
    EXPECT_EQ(packOf(elm), autumn);
    EXPECT_EQ(packOf(cedar), winter);
}

TEST_F(MoveEffectsPage, EffectsDeletedWhileOpenLeaveTheSelectionAndTheCounts)
{
    openPage(autumn);
    clickTile(apple);
    clickTile(cedar);
    clickTile(dune);
    ASSERT_EQ(moveText(), QStringLiteral("Move (2)"));

    // Dune could move: both counts drop.
    ASSERT_TRUE(catalog().deleteEffect(dune));
    ASSERT_TRUE(waitFor([&] { return selectedText() == QStringLiteral("2 effects selected"); }));
    // Before, 3 were selected and 2 could move. Without Dune, Apple and Cedar are left, and only
    // Cedar can move.
    EXPECT_EQ(moveText(), QStringLiteral("Move (1)"));
    EXPECT_FALSE(ownNames(source).contains(QStringLiteral("Dune")));
    // Apple is in the destination already: only the selected count drops, and it leaves both grids.
    ASSERT_TRUE(catalog().deleteEffect(apple));
    ASSERT_TRUE(waitFor([&] { return selectedText() == QStringLiteral("1 effects selected"); }));
    EXPECT_EQ(moveText(), QStringLiteral("Move (1)"));
    EXPECT_EQ(gridNames(destination), (QStringList{"Birch"}));
    // Cedar is still selected and still outside Autumn, so the bar has to stay.
    EXPECT_TRUE(barShown());
}

TEST_F(MoveEffectsPage, APackThatIsNoMoveTargetIsShownAndTakesTheEffects)
{
    std::optional<core::facade::EffectPackRecord> gifs;
    for (core::facade::EffectPackRecord const& record : catalog().packs())
        if (record.categoryType == 12)
            gifs = record;
    ASSERT_TRUE(gifs.has_value()) << "no built-in animated pictures' pack";
    openPage(gifs->id);
    // The box has no row for this pack, so nothing in it is current, although the page does hold
    // the pack as its destination and fills the grid from it.
    EXPECT_EQ(page->packList(destination)->currentIndex(), -1);
    int inPack = 0;
    for (core::facade::EffectRecord const& record : catalog().effects())
        inPack += record.packId == gifs->id;
    EXPECT_EQ(int(page->grid(destination)->items().size()), inPack);

    clickTile(dune);
    ASSERT_TRUE(barShown());
    emit page->moveButton()->clicked(Qt::NoModifier);
    EXPECT_TRUE(waitFor([&] { return packOf(dune) == gifs->id; }));
    EXPECT_TRUE(waitFor([&] { return int(page->grid(destination)->items().size()) == inPack + 1; }));
    // Takes Dune out of the built-in pack again. -1 stands for no pack, which is how the fixture
    // made it.
    catalog().setEffectsPack({dune}, -1);
    settle();
}

TEST_F(MoveEffectsPage, WithoutADestinationNothingCountsOrMoves)
{
    // No pack has this ID, so the page opens with a null destination while its source side works
    // as usual.
    openPage(987654);
    EXPECT_EQ(presenter()->destinationPack(), nullptr);
    EXPECT_TRUE(page->grid(destination)->items().empty());
    clickTile(cedar);
    clickTile(dune);
    EXPECT_EQ(presenter()->countAvailableToMove(), 0);
    // Two tiles were clicked, yet the text says 0: without a destination the selection is kept but
    // not counted. The end of this test shows that it was not lost.
    EXPECT_EQ(selectedText(), QStringLiteral("0 effects selected"));
    EXPECT_EQ(moveText(), QStringLiteral("Move (0)"));
    EXPECT_FALSE(barShown());
    // Called directly, since the hidden bar offers no button to click. With a null destination the
    // call must leave the catalogue alone.
    presenter()->moveSelectedEffects();
    settle();
    EXPECT_EQ(packOf(cedar), winter);
    // -1 is an effect without a pack. An effect missing from the catalogue would give -2 in
    // packOf(), so this also shows that Dune still exists.
    EXPECT_EQ(packOf(dune), -1);

    // A destination chosen later counts the selection kept meanwhile.
    choose(page->packList(destination), rowNamed(page->packList(destination), QStringLiteral("Autumn")));
    settle();
    EXPECT_EQ(selectedText(), QStringLiteral("2 effects selected"));
    EXPECT_EQ(moveText(), QStringLiteral("Move (2)"));
    EXPECT_TRUE(barShown());
}

TEST_F(MoveEffectsPage, APackRemovedWhileOpenLeavesBothColumns)
{
    openPage(autumn);
    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Winter")));
    clickTile(cedar);
    ASSERT_TRUE(barShown());

    // The source pack goes: the source is every effect again.
    ASSERT_TRUE(catalog().removePack(winter));
    // The pack is gone from the catalogue, so it also leaves the inherited list of packs the test
    // has made. The same is done for Autumn below.
    madePacks.removeAll(winter);
    ASSERT_TRUE(waitFor([&] { return rowNamed(page->packList(source), QStringLiteral("Winter")) < 0; }));
    EXPECT_EQ(presenter()->sourcePack(), presenter()->allEffectsPack());
    EXPECT_EQ(page->packList(source)->currentText(), QStringLiteral("All Effects"));

    // The destination goes: nothing can move until another is chosen.
    ASSERT_TRUE(catalog().removePack(autumn));
    madePacks.removeAll(autumn);
    ASSERT_TRUE(waitFor([&] { return presenter()->destinationPack() == nullptr; }));
    EXPECT_EQ(rowNamed(page->packList(destination), QStringLiteral("Autumn")), -1);
    EXPECT_TRUE(page->grid(destination)->items().empty());
    EXPECT_FALSE(barShown());
    presenter()->moveSelectedEffects();
    settle();
    // Says only that no move took place. It holds whether Cedar is now without a pack or is no
    // longer in the catalogue, where packOf() gives -2.
    EXPECT_NE(packOf(cedar), autumn);
}

TEST_F(MoveEffectsPage, AMoveTheCatalogueRefusesLeavesTheEffectsWhereTheyAre)
{
    openPage(autumn);
    clickTile(cedar);
    clickTile(dune);
    // The pack goes from the catalogue before its report has reached the page: the move into it is refused.
    ASSERT_TRUE(catalog().removePack(autumn));
    madePacks.removeAll(autumn);
    // There must be no settle() between the removal and this click. It would let the page hear of
    // the removal and drop its destination, and the refusal would not be reached.
    emit page->moveButton()->clicked(Qt::NoModifier);
    // Checked before settle(): the selection is emptied within the click itself, even when the
    // move is refused.
    EXPECT_TRUE(presenter()->selection().empty());
    settle();
    EXPECT_EQ(packOf(cedar), winter);
    EXPECT_EQ(packOf(dune), -1);
    EXPECT_EQ(ownNames(source), (QStringList{"Apple", "Birch", "Cedar", "Dune"}));
    EXPECT_FALSE(gridNames(destination).contains(QStringLiteral("Cedar")));
    EXPECT_FALSE(barShown());
}

TEST_F(MoveEffectsPage, ARenamedPackKeepsItsPlaceInBothListBoxes)
{
    openPage(autumn);
    presenter()->changeMoveFromPack(packNamed(QStringLiteral("Winter")));
    settle();
    ASSERT_TRUE(catalog().renamePack(autumn, QStringLiteral("Harvest")));
    ASSERT_TRUE(catalog().renamePack(winter, QStringLiteral("Frost")));
    ASSERT_TRUE(waitFor([&] { return page->packList(destination)->currentText() == QStringLiteral("Harvest"); }));
    EXPECT_EQ(page->packList(source)->currentText(), QStringLiteral("Frost"));
    EXPECT_GE(rowNamed(page->packList(source), QStringLiteral("Harvest")), 0);
    EXPECT_EQ(rowNamed(page->packList(source), QStringLiteral("Autumn")), -1);
    // Still refused in the other column.
    choose(page->packList(source), rowNamed(page->packList(source), QStringLiteral("Harvest")));
    settle();
    // The refusal goes by the pack and not by its name: Harvest is still the destination under its
    // new name, so the source stays Winter.
    EXPECT_EQ(presenter()->sourcePack()->packID(), winter);
}

TEST_F(MoveEffectsPage, PinsAndRenamesReachTheCatalogueAndComeBack)
{
    openPage(autumn);
    // "All Effects" pinned in the source list box pins the catalogue's pack of every effect.
    ASSERT_FALSE(catalog().isAllEffectsPinned());
    // Row 0 is "All Effects", the first entry of the source list box. The signal is sent as the
    // box would send it when its pin is clicked.
    emit page->packList(source)->itemPinChanged(0, true);
    EXPECT_TRUE(waitFor([&] { return catalog().isAllEffectsPinned(); }));
    // The row is looked up by name at this moment, because the signal carries a row number and not
    // a pack.
    emit page->packList(source)->itemPinChanged(rowNamed(page->packList(source), QStringLiteral("Winter")), true);
    ASSERT_TRUE(waitFor([&] { return catalog().pack(winter)->pinned; }));

    // A rename from a tile takes the effect to its new place in both grids.
    ItemPtr const item = itemOf(apple);
    emit page->delegate(destination)->renameEffectRequested(item, QStringLiteral("Zucchini"));
    // Apple stood before Birch. As Zucchini it has to follow it, so the grid must re-sort and not
    // just change the label.
    ASSERT_TRUE(waitFor([&] { return gridNames(destination) == QStringList{"Birch", "Zucchini"}; }));
    EXPECT_EQ(catalog().effect(apple)->name, QStringLiteral("Zucchini"));
    // ownNames() knows only the names the fixture gave, so it would not list Zucchini. For the
    // source grid the test can only check that the old name is gone.
    EXPECT_FALSE(ownNames(source).contains(QStringLiteral("Apple")));
    emit page->delegate(source)->updateFavouriteRequested(item, true);
    EXPECT_TRUE(waitFor([&] { return catalog().isFavourite(apple); }));
    catalog().setFavourite(apple, false);
}

// The window of the page.
class MoveEffectsWindow : public MoveEffectsTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since it makes the packs and the manager. Its TearDown() also
        // closes the host opened here, so this class needs none of its own.
        MoveEffectsTest::SetUp();
        openDialogHost();
    }

    // The visible dialogs that hold a move-effects page.
    static int shownPages()
    {
        int count = 0;
        // Searching all widgets of the application also finds a page in a second dialog, which
        // asking one dialog for its page would miss. The fixture's own page would count too, but
        // the window tests never open it.
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const shown = qobject_cast<View*>(widget); shown && shown->isVisible())
                ++count;
        return count;
    }
};

TEST_F(MoveEffectsWindow, ALaterRequestRetargetsTheOneDialogAndThePageClosesIt)
{
    ui::dialogs::MoveEffectsDialog& window = *new ui::dialogs::MoveEffectsDialog(manager.get());
    // The test owns the window and goes on using it after the dialog has closed, so closing must
    // not delete the object.
    std::unique_ptr<ui::dialogs::MoveEffectsDialog> const owned(&window);
    window.close();
    EXPECT_EQ(window.page(), nullptr) << "nothing is shown, nothing happens";

    // A failed ASSERT inside the step below leaves only the lambda. The flag then stays false, and
    // the check after the call reports that the step did not finish.
    bool ran = false;
    // The step has to be set up before the window is shown: showWithEffectPack() returns only once
    // the dialog has closed, so the checks run from within its wait.
    dialog_kit::whileWaiting([&] {
        ASSERT_TRUE(dialog_kit::waitFor([&] { return window.page() && window.page()->isVisible(); }));
        View* const shown = window.page();
        EXPECT_EQ(shown->size(), QSize(632, 480));
        EXPECT_EQ(shown->presenter()->sourcePack(), shown->presenter()->allEffectsPack());
        EXPECT_EQ(shown->presenter()->destinationPack()->packID(), autumn);

        // Asked again while the first call is still waiting. This call must return at once, as the
        // following lines run with the dialog still open, and it must keep the same page object.
        window.showWithEffectPack(winter);
        EXPECT_EQ(window.page(), shown);
        EXPECT_EQ(shownPages(), 1);
        EXPECT_EQ(shown->presenter()->destinationPack()->packID(), winter);
        // An ID that names no pack leaves the destination.
        window.showWithEffectPack(987654);
        EXPECT_EQ(shown->presenter()->destinationPack()->packID(), winter);

        // The close request closes the dialog once the loop has run.
        emit shown->closeButton()->clicked(Qt::NoModifier);
        // The button that sent the signal belongs to the page, so the page has to outlive the
        // signal.
        EXPECT_TRUE(shown->isVisible());
        ran = true;
    });
    window.showWithEffectPack(autumn);
    EXPECT_TRUE(ran);
    EXPECT_EQ(window.page(), nullptr);
    EXPECT_EQ(shownPages(), 0);
}

TEST_F(MoveEffectsWindow, TheManagerOpensItsWindowAndCanGoWhileItShows)
{
    bool ran = false;
    dialog_kit::whileWaiting([&] {
        ASSERT_TRUE(dialog_kit::waitFor([&] { return shownPages() == 1; }));
        // The panel (and its manager) closed from elsewhere while the dialog shows.
        manager.reset();
        ran = true;
    });
    // The step destroys the manager while this very call is waiting. The call must not touch the
    // manager once its wait ends, and nothing after it here uses the pointer.
    manager->showMoveEffectsDialog(autumn);
    EXPECT_TRUE(ran);
    settle();
    EXPECT_EQ(shownPages(), 0);
}

TEST_F(MoveEffectsWindow, APackRowsMoveButtonOpensTheWindowForItsPack)
{
    // The view and its manager are replaced as a pair: the row used below has to belong to a view
    // built over the new manager.
    closeBrowser();
    manager = std::make_unique<ui::tools::effects::EffectManager>(facades.get(), addStackObject());
    view = std::make_unique<effects_browser::EffectsView>(manager.get());
    view->setGeometry(QRect(QPoint(950, 100), QSize(320, 480)));
    showTopLevel(view.get());
    settle();
    ui::tools::effects::pack::ItemWidget* const row = view->packList()->itemWidget(packNamed(QStringLiteral("Winter")));
    ASSERT_NE(row, nullptr);

    // Starts at a value that is no pack's ID, so the last comparison fails if no visible page was
    // found.
    int destinationShown = -1;
    // Set up before the row's request is sent, because the window may hold up that call until it
    // is closed.
    test_support::WhenReady const step([] { return shownPages() == 1; },
                                       [&] {
                                           // The manager opens the window itself and the test gets
                                           // no pointer to it, so the page is found among the
                                           // application's widgets.
                                           for (QWidget* const widget : QApplication::allWidgets())
                                               if (auto* const shown = qobject_cast<View*>(widget);
                                                   shown && shown->isVisible()) {
                                                   destinationShown = shown->presenter()->destinationPack()->packID();
                                                   // Cancel ends the dialog here, where the earlier
                                                   // test used the close button.
                                                   emit shown->cancelButton()->clicked(Qt::NoModifier);
                                               }
                                       });
    emit row->moveToRequest();
    // Both conditions are needed: the number of shown pages is also 0 before the window has
    // opened, so that alone could pass too early.
    ASSERT_TRUE(waitFor([&] { return step.ran() && shownPages() == 0; }));
    EXPECT_EQ(destinationShown, winter);
}

} // namespace move_effects_test
