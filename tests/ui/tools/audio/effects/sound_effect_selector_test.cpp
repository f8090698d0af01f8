/*
 * Drives a sound effect selector with pointer clicks and checks its rows, its menu and the two
 * signals it sends to its owner. The fixture shows a host window with one selector, whose provider
 * reads a list that the tests may change between menu openings. Two spies count the signals; where
 * their order matters, extra connections log both into one sequence. The tests play the owner:
 * they report the active effect themselves and check that a click alone only asks for it. Tests
 * that run several cases on one selector reset it and drop the set-up's signals before the step
 * they measure.
 */
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/audio_widgets_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/list.h"
#include "ui/tools/audio/effect_menu_popup.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_widgets {

using ui::tools::audio::EffectMenuItem;
using ui::tools::audio::EffectMenuPopup;
using ui::tools::audio::SoundEffectItem;
using ui::tools::audio::SoundEffectSelector;

namespace {

// Given to the selector as its default effect, and so the name the tests expect on a row made by
// the add button.
QString const kDefault = QStringLiteral("Helium Soft");

// Gives the names a type that compares in order with a literal list, duplicates included.
QStringList namesOf(std::list<QString> const& names)
{
    return QStringList(names.begin(), names.end());
}

} // namespace

// At 72 DPI a design point is a pixel.
class SoundEffectSelectorTest : public AudioWidgetsTest
{
protected:
    void SetUp() override
    {
        AudioWidgetsTest::SetUp();
        offered = QStringList{"Helium Soft", "Helium Medium", "Metallic", "Bird"};
        host = std::make_unique<QWidget>();
        host->resize(300, 400);
        // Room on the screen's left for the menu, which opens to the left of a row.
        host->move(400, 100);
        // The host owns the selector, so the plain pointer is good only while the host lives.
        selector = new SoundEffectSelector(
            [this] {
                // Counting the calls lets a test prove that an opening asks for the effects again
                // instead of reusing an earlier answer.
                ++providerCalls;
                std::vector<EffectMenuPopup::EffectInfo> effects;
                for (QString const& name : offered)
                    effects.push_back({name});
                return effects;
            },
            kDefault, host.get());
        selector->setGeometry(0, 0, 300, 400);
        listChanged = std::make_unique<QSignalSpy>(selector, &SoundEffectSelector::effectListChanged);
        activated = std::make_unique<QSignalSpy>(selector, &SoundEffectSelector::effectActivated);
        showTopLevel(host.get());
    }

    // The spies go before the selector they watch, which the host deletes as its child. The base
    // class is torn down last, the reverse of the set-up.
    void TearDown() override
    {
        listChanged.reset();
        activated.reset();
        host.reset();
        test_support::moveCursorAway();
        AudioWidgetsTest::TearDown();
    }

    // Looks a child up by object name. The name must exist, as the tests use the result without
    // checking it.
    QWidget* part(char const* name) const { return selector->findChild<QWidget*>(QLatin1String(name)); }

    // The index must be below the number of rows, as the iterator is advanced unchecked. The rows
    // are fetched at each call, so after a deletion row(0) is the row that moved up.
    SoundEffectItem* row(int index) const
    {
        std::list<SoundEffectItem*> const rows = selector->rows();
        auto it = rows.begin();
        std::advance(it, index);
        return *it;
    }

    // One value per row in row order, so that a test compares the whole block at once and notices
    // a change in a row it did not touch.
    QList<bool> checks() const
    {
        QList<bool> boxes;
        for (SoundEffectItem* const r : selector->rows())
            boxes << r->isChecked();
        return boxes;
    }

    // A failed assertion here leaves only this helper; the calling test goes on.
    void clickPart(SoundEffectItem* r, char const* name)
    {
        QWidget* const widget = r->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        test_support::pointerClick(widget);
        settle();
    }

    // Empties the two spies only. The ordered log in seen is separate and has to be cleared on its
    // own.
    void clearSpies()
    {
        listChanged->clear();
        activated->clear();
    }

    // The signals since the spies were cleared, in order: "list" for effectListChanged, "activate:<name>" for
    // effectActivated.
    QStringList signalsSeen() const { return seen; }

    // Expectations stand here because a fatal assertion needs a function returning void. The
    // result can be null after a failure, so callers assert on it before they use the menu.
    EffectMenuPopup* openMenuOf(SoundEffectItem* r)
    {
        clickPart(r, "effectName");
        EffectMenuPopup* const menu = selector->openMenu();
        EXPECT_NE(menu, nullptr);
        if (menu)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        return menu;
    }

    // Clicks the first entry whose text matches exactly. A missing name is recorded as a failure
    // but the test carries on, so its later checks can fail as well.
    void pick(EffectMenuPopup* menu, QString const& name)
    {
        ui::controls::List* const list = menu->list();
        for (int i = 0; i < list->count(); ++i)
            if (static_cast<EffectMenuItem*>(list->item(i))->text() == name) {
                test_support::pointerClick(list->item(i));
                settle();
                return;
            }
        ADD_FAILURE() << "no entry " << name.toStdString();
    }

    // Records the order of the two signals.
    void recordOrder()
    {
        seen.clear();
        // The host is the context object, so the connections end with it. Call this once per test,
        // outside the loop over cases: a second call would connect again and log each signal
        // twice.
        QObject::connect(selector, &SoundEffectSelector::effectListChanged, host.get(),
                         [this] { seen << QStringLiteral("list"); });
        // A request for no effect carries an empty name and is logged as a bare "activate:".
        QObject::connect(selector, &SoundEffectSelector::effectActivated, host.get(),
                         [this](QString const& name) { seen << QStringLiteral("activate:") + name; });
    }

    // The provider reads this at each call, so a change shows at the next opening, not in a menu
    // already open.
    QStringList offered;
    int providerCalls = 0;
    std::unique_ptr<QWidget> host;
    SoundEffectSelector* selector = nullptr;
    std::unique_ptr<QSignalSpy> listChanged;
    std::unique_ptr<QSignalSpy> activated;
    QStringList seen;
};

// A new block shows its title and add button only; rows come with the add button (the default effect's name) and
// go with their delete buttons, and the expand button and the row area show exactly while there are rows.
TEST_F(SoundEffectSelectorTest, RowsComeWithTheAddButtonAndGoWithTheirDeleteButtons)
{
    EXPECT_TRUE(part("effectsAdd")->isVisible());
    EXPECT_FALSE(part("effectsExpand")->isVisible());
    EXPECT_FALSE(part("effectsRows")->isVisible());

    test_support::pointerClick(part("effectsAdd"));
    test_support::pointerClick(part("effectsAdd"));
    settle();
    // Two rows may carry the same name. Each click adds one row and sends one list change, and
    // adding a row does not ask for its effect.
    EXPECT_EQ(namesOf(selector->effectList()), (QStringList{kDefault, kDefault}));
    EXPECT_EQ(listChanged->count(), 2);
    EXPECT_EQ(activated->count(), 0);
    EXPECT_TRUE(part("effectsExpand")->isVisible());
    EXPECT_TRUE(part("effectsRows")->isVisible());
    EXPECT_TRUE(row(1)->isVisible());

    selector->setSelectedEffect(kDefault);
    EXPECT_EQ(checks(), (QList<bool>{true, true})) << "every row of the active effect's name";
    // Rows with this name exist already, so the report adds none and the count stays at the two
    // from the add button.
    EXPECT_EQ(listChanged->count(), 2);

    // The expand button folds the rows away and out again.
    test_support::pointerClick(part("effectsExpand"));
    settle();
    EXPECT_FALSE(part("effectsRows")->isVisible());
    test_support::pointerClick(part("effectsExpand"));
    settle();
    EXPECT_TRUE(part("effectsRows")->isVisible());

    clickPart(row(0), "effectRemove");
    // The first deletion moved the other row to the front, so index 0 is right both times.
    clickPart(row(0), "effectRemove");
    EXPECT_TRUE(selector->effectList().empty());
    EXPECT_FALSE(part("effectsExpand")->isVisible());
    EXPECT_FALSE(part("effectsRows")->isVisible());
}

// The active effect as the owner reports it.
TEST_F(SoundEffectSelectorTest, TheReportedEffectChecksItsRowsAndAddsOneWhenNoneCarriesIt)
{
    struct Case
    {
        char const* name;
        QStringList rows;
        QString selected;
        QStringList rowsAfter;
        QList<bool> checksAfter;
        int listChanges;
    };
    // In the second case "Bird" is active when "Metallic" is reported: a row is added at the end
    // and checked, "Bird" is unchecked, and one list change is sent.
    Case const cases[] = {
        {"a name two rows carry",
         {"Bird", "Metallic", "Bird"},
         "Bird",
         {"Bird", "Metallic", "Bird"},
         {true, false, true},
         0},
        {"a name no row carries gets a row, checked", {"Bird"}, "Metallic", {"Bird", "Metallic"}, {false, true}, 1},
        {"no rows at all", {}, "Metallic", {"Metallic"}, {true}, 1},
        {"an empty name unchecks every row", {"Bird", "Metallic"}, "", {"Bird", "Metallic"}, {false, false}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from no active effect, so that the previous case's name has no say in the new
        // rows.
        selector->setSelectedEffect(QString());
        selector->setEffectList(std::list<QString>(c.rows.begin(), c.rows.end()));
        settle();
        // Something active before, where a row carries it.
        if (c.rows.contains(QStringLiteral("Bird")))
            selector->setSelectedEffect(QStringLiteral("Bird"));
        // From here on only the signals caused by the report itself are counted.
        clearSpies();
        selector->setSelectedEffect(c.selected);
        settle();
        EXPECT_EQ(namesOf(selector->effectList()), c.rowsAfter);
        EXPECT_EQ(checks(), c.checksAfter);
        EXPECT_EQ(listChanged->count(), c.listChanges);
        // A report must not come back as a request, or the owner would be asked for the effect it
        // has just announced.
        EXPECT_EQ(activated->count(), 0);
        EXPECT_EQ(selector->selectedEffect(), c.selected);
    }
}

// A click on a box asks the owner; the block changes no other row until the owner reports the engine's effect.
TEST_F(SoundEffectSelectorTest, ACheckBoxClickAsksForTheEffectAndLeavesTheRowsToTheOwner)
{
    selector->setEffectList({QStringLiteral("Bird"), QStringLiteral("Metallic")});
    selector->setSelectedEffect(QStringLiteral("Bird"));
    settle();
    clearSpies();

    clickPart(row(1), "effectEnabled");
    ASSERT_EQ(activated->count(), 1);
    EXPECT_EQ(activated->at(0).at(0).toString(), QStringLiteral("Metallic"));
    EXPECT_EQ(checks(), (QList<bool>{true, true})) << "the other row waits for the owner";
    EXPECT_EQ(selector->selectedEffect(), QStringLiteral("Bird"));
    // The test answers as the owner would, and only this report takes the check off the first row.
    selector->setSelectedEffect(QStringLiteral("Metallic"));
    EXPECT_EQ(checks(), (QList<bool>{false, true}));

    // The row is checked by now, so the same click that asked for "Metallic" before now unchecks
    // it.
    clickPart(row(1), "effectEnabled");
    ASSERT_EQ(activated->count(), 2);
    EXPECT_EQ(activated->at(1).at(0).toString(), QString()) << "unchecking asks for no effect";
    EXPECT_EQ(listChanged->count(), 0);
}

// The active effect is given up only when no remaining row carries it. Deleting row 2 of "Bird",
// "Metallic", "Bird" leaves row 0 checked, so only the list change is sent; deleting the sole
// "Bird" row first asks for no effect, then reports the list.
TEST_F(SoundEffectSelectorTest, DeletingTheLastCheckedRowAsksForNoEffectBeforeTheListChange)
{
    struct Case
    {
        char const* name;
        QStringList rows;
        int removed;
        QStringList expected;
    };
    Case const cases[] = {
        {"the only checked row", {"Bird", "Metallic"}, 0, {"activate:", "list"}},
        {"one of two checked rows", {"Bird", "Metallic", "Bird"}, 2, {"list"}},
        {"an unchecked row", {"Bird", "Metallic"}, 1, {"list"}},
    };
    recordOrder();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        selector->setSelectedEffect(QString());
        selector->setEffectList(std::list<QString>(c.rows.begin(), c.rows.end()));
        selector->setSelectedEffect(QStringLiteral("Bird"));
        settle();
        // Setting up the rows and the active effect is not part of the expected sequence.
        seen.clear();
        clickPart(row(c.removed), "effectRemove");
        EXPECT_EQ(signalsSeen(), c.expected);
        EXPECT_EQ(int(selector->rows().size()), c.rows.size() - 1);
    }
}

// The menu lists what the provider offers now, in its order, with the row's own effect selected; picking renames
// the row and the menu stays open.
TEST_F(SoundEffectSelectorTest, TheMenuOffersTheProvidersEffectsAndRenamesTheRow)
{
    // "Gone Effect" is not on offer; the second half of the test opens the menu on that row.
    selector->setEffectList({QStringLiteral("Metallic"), QStringLiteral("Gone Effect")});
    settle();
    EffectMenuPopup* const menu = openMenuOf(row(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->attachedItem(), row(0));
    ASSERT_EQ(menu->list()->count(), offered.size());
    QStringList listed;
    for (int i = 0; i < menu->list()->count(); ++i)
        listed << static_cast<EffectMenuItem*>(menu->list()->item(i))->text();
    EXPECT_EQ(listed, offered);
    // "Metallic" is entry 2 of the offered names, counted from 0.
    EXPECT_EQ(menu->list()->selectedItemIndeces(), std::vector<int>{2});
    EXPECT_TRUE(static_cast<EffectMenuItem*>(menu->list()->item(2))->isCheckShown());
    EXPECT_FALSE(static_cast<EffectMenuItem*>(menu->list()->item(0))->isCheckShown());
    // Its top-right corner meets the row's top-left corner.
    QPoint const rowCorner = row(0)->mapToGlobal(QPoint());
    // QRect's right edge is the last pixel inside: a menu at x 200 and 200 wide has its right at
    // 399, and the added 1 gives 400, where the row begins.
    EXPECT_EQ(menu->geometry().topRight() + QPoint(1, 0), rowCorner);

    clearSpies();
    pick(menu, QStringLiteral("Bird"));
    EXPECT_EQ(namesOf(selector->effectList()), (QStringList{"Bird", "Gone Effect"}));
    EXPECT_EQ(listChanged->count(), 1);
    // No effect was made active in this test, so the renamed row is unchecked and asks for
    // nothing.
    EXPECT_EQ(activated->count(), 0);
    EXPECT_EQ(selector->openMenu(), menu) << "the menu stays open";
    EXPECT_TRUE(menu->isVisible());

    // A row whose effect is not on offer opens with nothing selected; each opening asks the provider anew.
    menu->hide();
    settle();
    EXPECT_EQ(selector->openMenu(), nullptr);
    offered << QStringLiteral("Alien");
    // Compared as a difference, since the first opening has already called the provider.
    int const calls = providerCalls;
    EffectMenuPopup* const second = openMenuOf(row(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(providerCalls, calls + 1);
    EXPECT_EQ(second->list()->count(), offered.size());
    EXPECT_TRUE(second->list()->selectedItemIndeces().empty());
}

// Renaming a checked row sends the list change first and then asks for the new name, the other way
// round from a deletion. The row stays checked without waiting for the owner's report. A row
// renamed to the effect that is already active only gets its check, as there is nothing to ask
// for.
TEST_F(SoundEffectSelectorTest, RenamingFollowsTheActiveEffect)
{
    struct Case
    {
        char const* name;
        QStringList rows;
        QString active;
        int renamed;
        QString picked;
        QStringList expected;
        QList<bool> checksAfter;
    };
    Case const cases[] = {
        {"a checked row takes the active effect along",
         {"Bird", "Metallic"},
         "Bird",
         0,
         "Helium Medium",
         {"list", "activate:Helium Medium"},
         {true, false}},
        {"an unchecked row renamed to the active effect is checked",
         {"Bird", "Metallic"},
         "Bird",
         1,
         "Bird",
         {"list"},
         {true, true}},
        {"picking the row's own effect does nothing", {"Bird", "Metallic"}, "Bird", 1, "Metallic", {}, {true, false}},
    };
    recordOrder();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        selector->setSelectedEffect(QString());
        selector->setEffectList(std::list<QString>(c.rows.begin(), c.rows.end()));
        selector->setSelectedEffect(c.active);
        settle();
        EffectMenuPopup* const menu = openMenuOf(row(c.renamed));
        ASSERT_NE(menu, nullptr);
        // Cleared after the menu has opened, so that only the pick's own signals are compared.
        seen.clear();
        pick(menu, c.picked);
        EXPECT_EQ(signalsSeen(), c.expected);
        EXPECT_EQ(checks(), c.checksAfter);
        // Closed before the next case, which replaces the rows and opens a menu on one of the new
        // ones.
        menu->hide();
        settle();
    }
}

// More than 17 effects scroll inside a list 17 entries high; none give an empty list.
TEST_F(SoundEffectSelectorTest, TheMenuListShowsSeventeenEntriesAtMost)
{
    struct Case
    {
        int effects;
        int height;
    };
    selector->setEffectList({QStringLiteral("Bird")});
    settle();
    // An entry is 32 pixels high here: 3 entries give 96 and 17 give 544, while 20 would need 640
    // and stay at 544.
    for (Case const c : {Case{20, 17 * 32}, Case{17, 17 * 32}, Case{3, 3 * 32}, Case{0, 0}}) {
        SCOPED_TRACE(c.effects);
        // The names have to be in place before the click, because the provider is asked as the
        // menu opens.
        offered.clear();
        for (int i = 0; i < c.effects; ++i)
            offered << QStringLiteral("Effect %1").arg(i);
        EffectMenuPopup* const menu = openMenuOf(row(0));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->list()->height(), c.height);
        EXPECT_EQ(menu->list()->count(), c.effects);
        if (c.effects > 17) {
            // The last entry is out of view until the list scrolls to it.
            QWidget* const last = menu->list()->item(c.effects - 1);
            // Unscrolled, entry 19 starts at 19 * 32 = 608, below the list's 544. After scrolling,
            // its bottom edge must lie within the list.
            EXPECT_GE(last->mapTo(menu->list(), QPoint()).y(), menu->list()->height());
            menu->list()->scrollTo(c.effects - 1);
            settle();
            EXPECT_LE(last->mapTo(menu->list(), QPoint(0, last->height())).y(), menu->list()->height());
        }
        menu->hide();
        settle();
    }
}

// The menu is a window of its own: it goes with the block, and a row that went while its menu was open is not
// renamed.
TEST_F(SoundEffectSelectorTest, AnOpenMenuOutlivesNeitherItsRowNorTheBlock)
{
    selector->setEffectList({QStringLiteral("Bird")});
    settle();
    EffectMenuPopup* menu = openMenuOf(row(0));
    ASSERT_NE(menu, nullptr);
    selector->setEffectList({QStringLiteral("Metallic")});
    settle();
    // Replacing the rows takes away the one the menu was opened on. The menu stays usable but lets
    // go of the row, so the pick below has nothing to rename.
    EXPECT_EQ(menu->attachedItem(), nullptr);
    clearSpies();
    pick(menu, QStringLiteral("Bird"));
    EXPECT_EQ(namesOf(selector->effectList()), (QStringList{"Metallic"}));
    // The sum covers both signals at once: neither a list change nor a request may come from a
    // pick without a row.
    EXPECT_EQ(listChanged->count() + activated->count(), 0);

    // A QPointer turns null when its object is deleted, which a plain pointer could not show.
    QPointer<EffectMenuPopup> const watched = menu;
    listChanged.reset();
    activated.reset();
    // Deleting the host deletes the selector too, so its pointer must not be used from here on.
    // The tear-down resets the same pointers again, which does nothing on empty ones.
    host.reset();
    settle();
    EXPECT_TRUE(watched.isNull());
}

} // namespace audio_widgets
