// The effects browser used through an X server, as a person does: the search button opens the field with the
// focus, typed text reaches the search and the not-found page quotes it, the clear button closes and empties the
// field; a pack row opens the pack and the back button returns; clicks on a tile apply, remove and (with Ctrl) add
// the effect on the stack.
#include "tests/support/test_main.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/tools/effects/browser_fixture.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/help_tooltip_widget.h"
#include "ui/tools/effects/pack_item_widget.h"
#include "ui/tools/effects/pack_list_view.h"

#include <QMenu>

VZ_USE_TEST_MAIN(interface_application);

namespace effects_browser {

// Adds real pointer and key input to the browser fixture. xdotool sends it through the X server,
// so the widgets react only once Qt's event loop has run; a step that depends on an earlier click
// therefore waits for that click's outcome first.
class EffectsBrowserX11 : public BrowserTest
{
protected:
    // Clicks the first mouse button at a point in the widget's own coordinates. A null point means
    // the centre, and QPoint(0, 0) counts as null too, so the top left corner itself cannot be
    // asked for.
    static bool clickAt(QWidget* widget, QPoint local = QPoint(), bool control = false)
    {
        QPoint const global = widget->mapToGlobal(local.isNull() ? widget->rect().center() : local);
        QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
        // Ctrl goes down before the click and up after it within one xdotool call, so the key is
        // not left held for the clicks and typing that follow.
        if (control)
            arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
        arguments << QStringLiteral("click") << QStringLiteral("1");
        if (control)
            arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
        bool const sent = test_support::runXdotool(arguments);
        // Clicks that follow each other are not one double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Tells only what runXdotool reported. Whether the widget reacted is for the caller to
        // wait for.
        return sent;
    }

    // Opens the add menu with a click on the add button and closes it again; its entries, a separator as "".
    QStringList addMenuEntries()
    {
        QStringList texts;
        // Set up before the click, because the click is delivered while clickAt still runs the
        // event loop: the menu can open, be read and be closed before clickAt returns. It is
        // declared after the list it fills by reference, so it is destroyed first.
        test_support::WhenReady const step(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QTest::qWait(150);
                texts = test_support::menuTexts(menu);
                menu->close();
            });
        EXPECT_TRUE(clickAt(view->topBar()->addButton()));
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. If no menu opened, the list stays empty and the caller's comparison fails as
        // well.
        EXPECT_TRUE(waitFor([&] { return step.ran(); })) << "no menu opened";
        settle();
        return texts;
    }

    // The keys go to whatever holds the focus, 30 ms apart, so the field must be focused before
    // this is called.
    static bool type(QString const& text)
    {
        return test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
};

TEST_F(EffectsBrowserX11, TheSearchFieldOpensTypesAndClosesThroughTheBar)
{
    openBrowser(addStackObject());
    ui::tools::effects::EffectsTopBar* const bar = view->topBar();
    ASSERT_TRUE(bar->searchButton()->isVisible());
    ASSERT_TRUE(bar->titleText()->isVisible());
    ASSERT_FALSE(bar->isSearching());

    ASSERT_TRUE(clickAt(bar->searchButton()));
    ASSERT_TRUE(waitFor([&] { return bar->isSearching(); }));
    EXPECT_FALSE(bar->titleText()->isVisible());
    EXPECT_FALSE(bar->searchButton()->isVisible());
    // Typing has to wait for the focus. This only asks that some widget has it; that it was the
    // search field shows in the field's text after typing.
    EXPECT_TRUE(waitFor([&] { return bar->searchField()->isVisible() && QApplication::focusWidget() != nullptr; }));

    // Typed into the focused field: a text nothing matches, blanks and case kept in the quotation.
    ASSERT_TRUE(type(QStringLiteral("Nothing Like It 42 ")));
    ASSERT_TRUE(waitFor([&] { return view->isNotFoundPageShown(); }));
    EXPECT_EQ(bar->searchField()->text(), QStringLiteral("Nothing Like It 42 "));
    EXPECT_EQ(view->notFoundText(), QStringLiteral("No results found for \"Nothing Like It 42 \""));

    ASSERT_TRUE(clickAt(bar->clearButton()));
    ASSERT_TRUE(waitFor([&] { return !bar->isSearching(); }));
    EXPECT_TRUE(bar->titleText()->isVisible());
    EXPECT_TRUE(bar->searchButton()->isVisible());
    EXPECT_TRUE(bar->searchField()->text().isEmpty());
    // The pane below the bar is waited for separately, as it need not change in the same moment as
    // the bar.
    EXPECT_TRUE(waitFor([&] { return !view->isNotFoundPageShown() && packListShown(); }));
    EXPECT_FALSE(presenter()->hasCollection());
}

TEST_F(EffectsBrowserX11, APackRowOpensThePackAndBackReturns)
{
    int const pack = createPack(QStringLiteral("Row Pack"));
    addPicture(QStringLiteral("Row Effect"), pack);
    openBrowser(addStackObject());
    ui::tools::effects::EffectsTopBar* const bar = view->topBar();
    // The title starts right after the back button's spacing while the button shows.
    EXPECT_EQ(bar->titleText()->x(), bar->backButton()->geometry().right() + 1 + 8);

    ui::tools::effects::pack::ItemWidget* const row =
        view->packList()->itemWidget(packNamed(QStringLiteral("Row Pack")));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitFor([&] { return row->isVisible(); }));
    // 40 from the left edge at half the height: in a row 48 high that is (40, 24).
    ASSERT_TRUE(clickAt(row, QPoint(40, row->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return presenter()->openedPack() == packNamed(QStringLiteral("Row Pack")); }));
    EXPECT_EQ(bar->title(), QStringLiteral("Row Pack"));
    // Waits for the grid and its content together, since a grid that shows may not hold its tiles
    // yet.
    ASSERT_TRUE(waitFor([&] { return gridShown() && shownItemNames() == QStringList{QStringLiteral("Row Effect")}; }));
    EXPECT_FALSE(packListShown());

    ASSERT_TRUE(clickAt(bar->backButton()));
    ASSERT_TRUE(waitFor([&] { return presenter()->openedPack() == nullptr; }));
    EXPECT_EQ(bar->title(), QStringLiteral("Effects"));
    EXPECT_TRUE(packListShown());
    EXPECT_FALSE(gridShown());
}

TEST_F(EffectsBrowserX11, ClicksOnATileApplyRemoveAndAddTheEffect)
{
    int const pack = createPack(QStringLiteral("Tile Pack"));
    EffectHash const hash = addPicture(QStringLiteral("Tile Effect"), pack, Qt::green);
    int const stack = addStackObject();
    openBrowser(stack);
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Tile Pack")));
    // The tile's widget may not exist right after the pack opens. Without this wait the pointer
    // taken next could be null.
    ASSERT_TRUE(waitFor([&] { return view->grid()->itemView(itemOf(hash)) != nullptr; }));
    QWidget* const tile = view->grid()->itemView(itemOf(hash));
    ASSERT_TRUE(waitFor([&] { return tile->isVisible(); }));
    // Away from the tile's corner buttons.
    QPoint const body(tile->width() / 2, tile->height() / 3);

    ASSERT_TRUE(clickAt(tile, body));
    // Both the stack and the mark must have settled before the next click, because a plain click
    // applies or removes depending on what is already there.
    ASSERT_TRUE(waitFor([&] { return stackNames(stack).size() == 1 && isMarked(hash); }));
    ASSERT_TRUE(clickAt(tile, body, true));
    ASSERT_TRUE(waitFor([&] { return stackNames(stack).size() == 2; }));
    EXPECT_TRUE(isMarked(hash));
    // The instances go from 0 to 1 with the plain click, to 2 with Ctrl, and back to 0 here: one
    // plain click on a marked tile removes them all, not just the last.
    ASSERT_TRUE(clickAt(tile, body));
    ASSERT_TRUE(waitFor([&] { return stackNames(stack).isEmpty() && !isMarked(hash); }));
}

TEST_F(EffectsBrowserX11, TheAddMenuOffersANewFolderOnlyAtTheTopLevel)
{
    int const pack = createPack(QStringLiteral("Menu Pack"));
    openBrowser(addStackObject());
    // Compared as a whole list, so the order counts too. The separator belongs to the folder
    // entry: inside a pack both go, leaving two texts of the four.
    EXPECT_EQ(addMenuEntries(),
              (QStringList{QStringLiteral("Upload From Asset Store"), QStringLiteral("Upload From Computer"), QString(),
                           QStringLiteral("Create New Folder")}));
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Menu Pack")));
    settle();
    EXPECT_EQ(addMenuEntries(),
              (QStringList{QStringLiteral("Upload From Asset Store"), QStringLiteral("Upload From Computer")}));
    EXPECT_GE(pack, 0);
}

TEST_F(EffectsBrowserX11, RestingOnTheHelpButtonShowsTheBalloonAsWideAsTheBar)
{
    int const pack = createPack(QStringLiteral("Help Pack"));
    ASSERT_GE(pack, 0);
    openBrowser(addStackObject());
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Help Pack")));
    settle();
    ui::tools::effects::EffectsTopBar* const bar = view->topBar();
    QWidget* const help = bar->helpButton();
    ASSERT_TRUE(help->isVisible());
    QPoint const at = help->mapToGlobal(help->rect().center());
    // Moves the pointer without clicking, as resting on the button is what brings up the balloon.
    ASSERT_TRUE(
        test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    // The content may be null until the balloon first shows, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(waitFor([&] { return bar->helpContent() && bar->helpContent()->isVisible(); }));
    ui::tools::effects::HelpTooltipWidget* const content = bar->helpContent();
    EXPECT_EQ(content->width(), bar->width());
    // The balloon starts at or below the button's lower edge: with a button 24 high at y 100, its
    // top must be 124 or more.
    EXPECT_GE(content->mapToGlobal(QPoint()).y(), help->mapToGlobal(QPoint(0, help->height())).y());
    EXPECT_EQ(content->lineTexts(),
              (QStringList{QStringLiteral("Click once to add effect"), QStringLiteral("Click again to remove effect"),
                           QStringLiteral("Ctrl+Click to keep adding the same effect")}));
    // Away from the button and the balloon, it hides.
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y() + 600)}));
    // The content is still read after hiding, so this relies on the balloon being hidden and not
    // deleted.
    EXPECT_TRUE(waitFor([&] { return !content->isVisible(); }));
}

} // namespace effects_browser
