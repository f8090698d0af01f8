// The move-effects window used through an X server, as a person does: the browser's move button opens it for the
// opened pack; clicks on three tiles select them, one of them in the destination already, the Move button moves the
// other two into the pack (read back from the catalogue's store with sqlite3), and the close button closes it.
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/move_effects_fixture.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/common/dialog_widget.h"

VZ_USE_TEST_MAIN(interface_application);

namespace move_effects_test {

class MoveEffectsOnX11 : public MoveEffectsTest
{
protected:
    void SetUp() override
    {
        MoveEffectsTest::SetUp();
        if (HasFatalFailure())
            return;
        openDialogHost();
    }

    static bool clickAt(QWidget* widget)
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        bool const sent =
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                      QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
        // Clicks that follow each other are not one double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return sent;
    }

    // The visible move-effects page, wherever its dialog shows it.
    static View* shownPage()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const shown = qobject_cast<View*>(widget); shown && shown->isVisible())
                return shown;
        return nullptr;
    }

    // The effect's source tile, scrolled into the part of the grid the user sees.
    static QWidget* sourceThumbnail(View* shown, ItemPtr const& item)
    {
        ui::tools::effects::ItemListView* const grid = shown->grid(source);
        auto const& items = grid->items();
        int const index = int(std::find(items.begin(), items.end(), item) - items.begin());
        if (index >= int(items.size()))
            return nullptr;
        int const rowHeight = grid->sizeHint().height() / std::max(1, int((items.size() + 1) / 2));
        shown->scrollArea(source)->moveViewedPos((index / 2) * rowHeight);
        shown->repaint();
        dialog_kit::waitFor([&] { return grid->itemView(item) != nullptr; });
        auto* const tile = qobject_cast<ui::tools::effects::EffectWidget*>(grid->itemView(item));
        if (!tile)
            return nullptr;
        shown->scrollArea(source)->moveViewedPos(tile->y());
        QApplication::processEvents();
        return tile->thumbnailWidget();
    }

    // Closes the page's dialog when the step leaves it open (a failed step), so that the modal run ends.
    struct ClosedAfterwards
    {
        ~ClosedAfterwards()
        {
            if (View* const left = shownPage())
                if (auto* const dialog = qobject_cast<ui::common::DialogWidget*>(left->parentWidget()))
                    dialog->reject();
        }
    };

    QString storedPack(EffectHash const& hash) const
    {
        return test_support::sqliteQuery(
            core::misc::dataLocation() + QStringLiteral("/state_storage"),
            QStringLiteral("SELECT effect_pack_id FROM effect_info_table WHERE hex(hash) = '%1';")
                .arg(hash.toHexString().toUpper()));
    }
};

TEST_F(MoveEffectsOnX11, TheBrowsersMoveButtonOpensTheWindowForTheOpenedPack)
{
    // Beside the main window, so that the pointer reaches the browser.
    closeBrowser();
    manager = std::make_unique<ui::tools::effects::EffectManager>(facades.get(), addStackObject());
    view = std::make_unique<effects_browser::EffectsView>(manager.get());
    view->setGeometry(QRect(QPoint(950, 100), QSize(320, 480)));
    showTopLevel(view.get());
    settle();
    view->presenter()->changeOpenedPack(packNamed(QStringLiteral("Winter")));
    settle();
    ui::controls::FlatButton* const button = view->topBar()->moveEffectsButton();
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());

    bool ran = false;
    test_support::WhenReady const step(
        [] { return shownPage() != nullptr; },
        [&] {
            ClosedAfterwards const closed;
            View* const shown = shownPage();
            EXPECT_EQ(shown->presenter()->destinationPack()->packID(), winter);
            EXPECT_EQ(shown->packList(destination)->currentText(), QStringLiteral("Winter"));
            EXPECT_EQ(shown->packList(source)->currentText(), QStringLiteral("All Effects"));
            ASSERT_TRUE(clickAt(shown->closeButton()));
            ran = true;
        });
    ASSERT_TRUE(clickAt(button));
    ASSERT_TRUE(dialog_kit::waitFor([&] { return ran && !shownPage(); }));
}

TEST_F(MoveEffectsOnX11, ClickedTilesAreSelectedAndMovedIntoThePack)
{
    bool ran = false;
    test_support::WhenReady const step(
        [] { return shownPage() != nullptr; },
        [&] {
            ClosedAfterwards const closed;
            View* const shown = shownPage();
            for (EffectHash const& hash : {apple, cedar, dune}) {
                QWidget* const thumbnail = sourceThumbnail(shown, itemOf(hash));
                ASSERT_NE(thumbnail, nullptr);
                ASSERT_TRUE(clickAt(thumbnail));
            }
            ASSERT_TRUE(dialog_kit::waitFor([&] { return shown->presenter()->selection().size() == 3; }));
            EXPECT_EQ(shown->selectedCountText()->text(), QStringLiteral("3 effects selected"));
            EXPECT_EQ(shown->moveButton()->text(), QStringLiteral("Move (2)"));
            ASSERT_TRUE(shown->moveButton()->isVisible());

            ASSERT_TRUE(clickAt(shown->moveButton()));
            EXPECT_TRUE(dialog_kit::waitFor([&] { return packOf(cedar) == autumn && packOf(dune) == autumn; }));
            EXPECT_TRUE(dialog_kit::waitFor([&] {
                return storedPack(cedar) == QString::number(autumn) && storedPack(dune) == QString::number(autumn);
            })) << storedPack(cedar).toStdString()
                << " " << storedPack(dune).toStdString();
            EXPECT_TRUE(dialog_kit::waitFor([&] { return shown->grid(destination)->items().size() == 4; }));
            EXPECT_FALSE(shown->bottomBar()->isVisible());
            EXPECT_TRUE(shown->presenter()->selection().empty());
            ASSERT_TRUE(clickAt(shown->closeButton()));
            ran = true;
        });
    manager->showMoveEffectsDialog(autumn);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownPage(), nullptr);
    EXPECT_EQ(packOf(apple), autumn);
}

} // namespace move_effects_test
