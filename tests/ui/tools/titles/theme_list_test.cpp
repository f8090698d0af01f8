// The theme chooser's list on a real interface application: its sections, the order of the cards, the current
// theme's card, a built-in card's lack of buttons, and what a choice, an edit and a removal report. Pictures of the
// list with both sections.
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/theme_list_pictures.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/tools/titles/theme_combo_box.h"
#include "ui/tools/titles/theme_list.h"

#include <QSignalSpy>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace theme_list_test {

using ui::tools::lower_third::ActionTheme;
using ui::tools::lower_third::DropDownList;
using ui::tools::lower_third::Thumbnail;

// Gathers the texts in the order findChildren walks the object tree, not by position on screen, so
// a list need not be shown or laid out first.
QStringList texts(QWidget& widget)
{
    QStringList found;
    for (auto* const text : widget.findChildren<ui::controls::PlainText*>())
        found << text->text();
    return found;
}

class ThemeListTest : public ThemeListFixture
{
};

TEST_F(ThemeListTest, SectionsShowOnlyWithSavedThemes)
{
    // Without c-saved and d-saved only a-system and b-system are left, which gives a list with
    // cards but no saved section.
    QMap<QString, Thumbnail> systemOnly = mixed;
    systemOnly.remove(QStringLiteral("c-saved"));
    systemOnly.remove(QStringLiteral("d-saved"));
    struct Case
    {
        char const* name;
        QMap<QString, Thumbnail> thumbnails;
        QStringList texts;
        int separators;
        int cards;
    } const cases[] = {
        {"system only", systemOnly, {}, 0, 2},
        {"both", mixed, {"Saved", "Zulu", "Alpha", "System"}, 1, 4},
        {"empty", {}, {}, 0, 0},
    };
    // Two headings and two saved names make the four texts of the "both" case, though it has four
    // cards: built-in cards add no text. That is why "system only" expects two cards with no text
    // at all, and no heading either.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DropDownList list(QStringLiteral("a-system"), c.thumbnails);
        EXPECT_EQ(texts(list), c.texts) << "saved cards first, by id, not by name";
        // The separator has no meta-object of its own: a search by type would match every widget.
        int separators = 0;
        // Each successful cast adds 1 and each failed one 0, so the sum is the number of
        // separators.
        for (QWidget* const widget : list.findChildren<QWidget*>())
            separators += dynamic_cast<ui::controls::Separator*>(widget) != nullptr;
        EXPECT_EQ(separators, c.separators);
        EXPECT_EQ(list.findChildren<ActionTheme*>().size(), c.cards);
    }
}

TEST_F(ThemeListTest, CardsFollowTheIdsAndOnlySavedOnesHaveButtons)
{
    DropDownList list(QStringLiteral("a-system"), mixed);
    list.setFixedWidth(280);
    // The list has to be shown before the cards are sorted, because their positions come from the
    // layout.
    showTopLevel(&list);
    QList<ActionTheme*> cards = list.findChildren<ActionTheme*>();
    // A widget's own y() is relative to its parent. Mapping to the window puts all cards on one
    // scale even if they sit in different containers, so index 0 is the topmost card.
    std::sort(cards.begin(), cards.end(), [](ActionTheme* a, ActionTheme* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    ASSERT_EQ(cards.size(), 4);
    QList<int> buttons;
    for (ActionTheme* const card : cards)
        buttons << card->findChildren<ui::controls::IconedButton*>().size();
    EXPECT_EQ(buttons, (QList<int>{2, 2, 0, 0}));

    // What each card reports, from top to bottom: c-saved, d-saved, a-system, b-system.
    QSignalSpy triggered(&list, &DropDownList::triggered);
    QSignalSpy edited(&list, &DropDownList::edited);
    // The click lands near the card's top left corner. Card 3 is b-system, which has no buttons,
    // so the press can only count as a choice.
    QTest::mouseClick(cards[3], Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    auto const buttonsOf = [](ActionTheme* card) { return card->findChildren<ui::controls::IconedButton*>(); };
    QList<ui::controls::IconedButton*> const saved = buttonsOf(cards[1]);
    ASSERT_EQ(saved.size(), 2);
    // The edit button stands left of the remove button.
    ui::controls::IconedButton* const editButton = saved[0]->x() < saved[1]->x() ? saved[0] : saved[1];
    ui::controls::IconedButton* const removeButton = editButton == saved[0] ? saved[1] : saved[0];
    // Emitting the signal directly tests what the list makes of it, without depending on where a
    // button lies or whether it can be hit.
    emit editButton->clicked(Qt::NoModifier);
    emit removeButton->clicked(Qt::NoModifier);
    // A choice and a removal share one signal, told apart by its flag: false for the click on
    // b-system, true for the remove button of d-saved. The edit button must not add a third entry,
    // as it has a signal of its own.
    ASSERT_EQ(triggered.size(), 2);
    EXPECT_EQ(triggered[0], (QVariantList{QStringLiteral("b-system"), false}));
    EXPECT_EQ(triggered[1], (QVariantList{QStringLiteral("d-saved"), true}));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0], QVariantList{QStringLiteral("d-saved")});
}

// The card's colour inside its frame tells the current theme; an id among none of the keys marks no card.
TEST_F(ThemeListTest, OnlyTheCurrentThemesCardIsLighter)
{
    auto const dark = application->themeManager()->vezmoraDarkTheme();
    ASSERT_TRUE(dark);
    QColor const current = dark->header().hover(0);
    QColor const other = dark->header().normal(0);
    // If the theme gave both states the same colour, every card would count as marked and the
    // counts below would prove nothing.
    ASSERT_NE(current, other);
    for (QString const& id : {QStringLiteral("c-saved"), QStringLiteral("gone")}) {
        SCOPED_TRACE(id.toStdString());
        DropDownList list(id, mixed);
        // Counts cards painted in the current theme's colour: one for c-saved, which is a key of
        // the map, and none for "gone", which is not.
        int marked = 0;
        for (ActionTheme* const card : list.findChildren<ActionTheme*>()) {
            // This list is never shown, so no layout has sized its cards. Each gets its preferred
            // size before it is painted into an image.
            card->resize(card->sizeHint());
            // The sampled point must lie inside the frame and clear of the artwork and text. The
            // check below fails if a change to the card puts some other colour there.
            QColor const inside = card->grab().toImage().pixelColor(6, 6);
            EXPECT_TRUE(inside == current || inside == other) << inside.name().toStdString();
            marked += inside == current;
        }
        EXPECT_EQ(marked, id == QStringLiteral("gone") ? 0 : 1);
    }
}

class ThemeListPictures100 : public ThemeListPictures
{
};

TEST_F(ThemeListPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace theme_list_test

namespace theme_list_test {

using ui::tools::lower_third::ThemeComboBox;

// The box asks its owner for the themes, drops the list down below itself, and on a choice, an edit or a removal
// first closes the list and then reports it; its own theme changes only when the owner sets it.
class ThemeComboBoxTest : public ThemeListFixture
{
protected:
    // The base fixture is set up before the box exists and torn down after the box is gone, so the
    // box lives wholly within the fixture's lifetime.
    void SetUp() override
    {
        ThemeListFixture::SetUp();
        box = std::make_unique<ThemeComboBox>();
        box->setTheme(QStringLiteral("a-system"), artwork(Qt::green));
        showTopLevel(box.get());
        // The owner answers each request with the themes on offer.
        QObject::connect(box.get(), &ThemeComboBox::requestThemeChoice, box.get(),
                         [this] { box->activatedThemeChoice(offered); });
    }

    void TearDown() override
    {
        // The box goes first, while everything the base fixture set up is still there.
        box.reset();
        ThemeListFixture::TearDown();
    }

    // Opens the list as a user would, by a click on the box, and returns the list now visible, or
    // null if none appeared. The click also sends the request that SetUp's connection answers with
    // the offered themes.
    DropDownList* openList()
    {
        QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        settle();
        for (DropDownList* const list : box->findChildren<DropDownList*>())
            if (list->isVisible())
                return list;
        // A drop-down may be a top-level window and not a child of the box, so the second search
        // covers every widget of the application. Both searches skip hidden lists, such as one
        // left from an earlier opening.
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const list = qobject_cast<DropDownList*>(widget); list && list->isVisible())
                return list;
        return nullptr;
    }

    // Index 0 is the topmost card. With the full offer, 0 is c-saved and 3 is b-system; an index
    // past the last card gives null. The list must be visible, since the order is taken from
    // positions on screen.
    ActionTheme* cardOf(DropDownList* list, int index)
    {
        QList<ActionTheme*> cards = list->findChildren<ActionTheme*>();
        std::sort(cards.begin(), cards.end(), [](ActionTheme* a, ActionTheme* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return index < cards.size() ? cards[index] : nullptr;
    }

    // Read when the request arrives, not when the connection is made, so a test can change the
    // offer at any time before it opens the list. It is a copy, which leaves the shared themes as
    // they were.
    QMap<QString, Thumbnail> offered = mixed;
    std::unique_ptr<ThemeComboBox> box;
};

TEST_F(ThemeComboBoxTest, AClickOpensTheListBelowTheBoxAndAChoiceClosesItFirst)
{
    QSignalSpy requested(box.get(), &ThemeComboBox::requestThemeChoice);
    QSignalSpy chosen(box.get(), &ThemeComboBox::themeChosen);
    DropDownList* const list = openList();
    ASSERT_EQ(requested.size(), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), box->width() - 4);
    EXPECT_GE(list->mapToGlobal(QPoint()).y(), box->mapToGlobal(QPoint()).y() + 2) << "below the box's top edge";
    // Starts as true, so the check at the end also fails if the signal never comes. The slot runs
    // during the emission and so records whether the list was visible at that very moment, not
    // after events have settled.
    bool listShownWhenChosen = true;
    QObject::connect(box.get(), &ThemeComboBox::themeChosen, box.get(),
                     [&, list] { listShownWhenChosen = list->isVisible(); });
    ActionTheme* const card = cardOf(list, 3);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("b-system"));
    EXPECT_FALSE(listShownWhenChosen) << "the list closes before the choice is told";
    EXPECT_EQ(box->themeId(), QStringLiteral("a-system")) << "only the owner changes the theme";
}

TEST_F(ThemeComboBoxTest, EditAndRemoveReachTheOwnerWithTheirThemes)
{
    struct Case
    {
        char const* name;
        bool edit;
    } const cases[] = {{"edit", true}, {"remove", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The spies are made anew in each round, so every count starts at zero and the edit round
        // leaves nothing behind for the remove round.
        QSignalSpy edited(box.get(), &ThemeComboBox::editTheme);
        QSignalSpy removed(box.get(), &ThemeComboBox::requestRemoveTheme);
        QSignalSpy chosen(box.get(), &ThemeComboBox::themeChosen);
        DropDownList* const list = openList();
        ASSERT_NE(list, nullptr);
        // The topmost card is c-saved, a saved theme, so it has both buttons.
        QList<ui::controls::IconedButton*> buttons = cardOf(list, 0)->findChildren<ui::controls::IconedButton*>();
        ASSERT_EQ(buttons.size(), 2);
        // After sorting from left to right, index 0 is the edit button and index 1 the remove
        // button.
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        emit buttons[c.edit ? 0 : 1]->clicked(Qt::NoModifier);
        settle();
        // The list is read after it closed, so the test relies on the object outliving its
        // closing.
        EXPECT_FALSE(list->isVisible());
        QSignalSpy& told = c.edit ? edited : removed;
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0][0].toString(), QStringLiteral("c-saved"));
        EXPECT_EQ((c.edit ? removed : edited).size(), 0);
        // The list reports a removal through the same signal as a choice, so the box has to tell
        // them apart and must not pass a removal on as a chosen theme.
        EXPECT_EQ(chosen.size(), 0);
    }
}

TEST_F(ThemeComboBoxTest, AnEmptyOfferOpensAnEmptyList)
{
    // Cleared before the click, so the request is answered with an empty map. The list must still
    // open.
    offered.clear();
    DropDownList* const list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->findChildren<ActionTheme*>().isEmpty());
    // The height does not shrink with the number of cards: with none it is still 460 + 16 = 476.
    EXPECT_EQ(list->height(), 460 + 16) << "the scroll area's height between the list's margins";
}

} // namespace theme_list_test
