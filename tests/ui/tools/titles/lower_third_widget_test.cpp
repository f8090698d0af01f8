// The titles panel on a real engine root: the list of editors in the object's order closed by "Add a new Title",
// the fold states kept per scene in the settings store, titles added and removed through the Objects facade, the
// shortcut that shows or hides the next title, and the object leaving its scene while the panel is open.
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/add_row.h"
#include "tests/ui/tools/titles/lower_third_fixture.h"
#include "ui/controls/separator.h"
#include "ui/shortcuts/shortcut.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace lower_third_panel_test {

using core::facade::Objects;

// An object without titles: the list holds the "Add a new Title" row and the line under it, nothing more.
TEST_F(LowerThirdPanelTest, WithoutTitlesOnlyTheAddRowIsListed)
{
    showPanel();
    EXPECT_TRUE(panel->editors().isEmpty());
    QList<QWidget*> const column = listColumn();
    ASSERT_EQ(column.size(), 2);
    EXPECT_EQ(column[0], panel->emptyElement());
    EXPECT_NE(dynamic_cast<ui::controls::Separator*>(column[1]), nullptr);
    EXPECT_TRUE(panel->emptyElement()->isVisible());
    EXPECT_TRUE(presets()->lowerThirdPresets().isEmpty()) << "nothing to store without titles";
}

// The titles there are stand in the object's order; one added later stands last, directly above the add row. A
// title added just before the panel is built, whose report arrives after the panel listed it, gets one editor.
TEST_F(LowerThirdPanelTest, TitlesStandInTheObjectsOrderAndANewOneLast)
{
    int const first = addTitle();
    int const second = addTitle();
    int const third = objects().addTitle(objectId);
    ASSERT_GE(third, 0);
    showPanel();
    EXPECT_EQ(shownIds(), (QList<int>{first, second, third}));
    EXPECT_EQ(shownIds(), objects().titleIds(objectId));

    int const fourth = addTitle();
    EXPECT_EQ(shownIds(), (QList<int>{first, second, third, fourth}));
    QList<QWidget*> const column = listColumn();
    ASSERT_EQ(column.size(), 6);
    EXPECT_EQ(column[3], editorOf(fourth));
    EXPECT_EQ(column[4], panel->emptyElement());
    EXPECT_NE(dynamic_cast<ui::controls::Separator*>(column[5]), nullptr);
}

// A click on "Add a new Title" asks the facade for a title; its editor comes with the facade's report.
TEST_F(LowerThirdPanelTest, ClickingTheAddRowAddsATitle)
{
    int const first = addTitle();
    showPanel();
    QSignalSpy added(&objects(), &Objects::titleAdded);
    std::optional<QPoint> const at = test_support::addRowPoint(panel);
    ASSERT_TRUE(at.has_value()) << "the add row never came in view";
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shownIds().size() == 2; }));
    QList<int> const ids = objects().titleIds(objectId);
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.first(), first);
    EXPECT_EQ(shownIds(), ids);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().at(1).toInt(), ids.last());
}

// A title with nothing stored opens unfolded and is stored so at once under the live scene, in sqlite3's view too;
// another scene's entry is left alone, until a load drops it for a scene that does not exist. Folding is stored, and a panel built again from a reloaded store shows it.
TEST_F(LowerThirdPanelTest, FoldStatesAreStoredAndComeBack)
{
    int const first = addTitle();
    int const second = addTitle();
    QMap<QString, QVariant> other;
    other.insert(QStringLiteral("9999"), QVariant::fromValue(Pairs{{first, false}}));
    presets()->setLowerThirdPresets(other);

    showPanel();
    ASSERT_NE(editorOf(first), nullptr);
    EXPECT_TRUE(editorOf(first)->isExpanded());
    EXPECT_TRUE(editorOf(second)->isExpanded());
    EXPECT_EQ(storedPairs(liveKey()), (Pairs{{first, true}, {second, true}}));
    std::optional<QMap<QString, QVariant>> const row = storedRow();
    ASSERT_TRUE(row.has_value()) << "sqlite3 finds the stored map";
    EXPECT_EQ(row->value(liveKey()).value<Pairs>(), (Pairs{{first, true}, {second, true}}));
    EXPECT_EQ(row->value(QStringLiteral("9999")).value<Pairs>(), (Pairs{{first, false}}));

    emit editorOf(first)->changedExpandedState(first, false);
    EXPECT_EQ(storedPairs(liveKey()), (Pairs{{first, false}, {second, true}})) << "the pairs keep their order";
    dropPanel();
    reloadInterfaceSettings();
    showPanel();
    ASSERT_NE(editorOf(first), nullptr);
    EXPECT_FALSE(editorOf(first)->isExpanded());
    EXPECT_TRUE(editorOf(second)->isExpanded());
    EXPECT_FALSE(presets()->lowerThirdPresets().contains(QStringLiteral("9999")))
        << "the entry of a scene that does not exist is dropped at load";
}

// The key is worked out at every read and write: the global scene while an object of the global box is selected,
// the live scene otherwise, also while another scene's object is selected.
TEST_F(LowerThirdPanelTest, TheGlobalBoxKeysTheStatesOnlyWhileSelected)
{
    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(global->pipMode(), core::video::pip::Global);
    // The global box holds no lower third; any object selected there moves the key.
    QSharedPointer<IObjectItem> const overGlobal = add(global, IObjectItem::Type::Time);
    ASSERT_TRUE(overGlobal);
    core::video::box::IBox* const otherScene = sceneAt(1);
    ASSERT_NE(otherScene, nullptr);
    ASSERT_NE(otherScene->id(), collection()->liveBoxID());
    ASSERT_NE(otherScene->pipMode(), core::video::pip::Global);
    QSharedPointer<IObjectItem> const overOther = add(otherScene, IObjectItem::Type::Time);
    ASSERT_TRUE(overOther);
    int const first = addTitle();
    QString const globalKey = QString::number(global->id());
    core::video::ObjectController* const controller = collection()->objectController();

    struct Case
    {
        char const* name;
        QSharedPointer<IObjectItem> selected;
        bool global;
    };
    Case const cases[] = {
        {"nothing selected", nullptr, false},
        {"the live scene's object", object, false},
        {"another scene's object", overOther, false},
        {"the global box's object", overGlobal, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        presets()->setLowerThirdPresets({});
        controller->selectObject(c.selected);
        showPanel();
        QString const key = c.global ? globalKey : liveKey();
        EXPECT_EQ(presets()->lowerThirdPresets().keys(), QStringList{key});
        EXPECT_EQ(storedPairs(key), (Pairs{{first, true}}));
        emit editorOf(first)->changedExpandedState(first, false);
        EXPECT_EQ(storedPairs(key), (Pairs{{first, false}}));
        dropPanel();
        showPanel();
        ASSERT_NE(editorOf(first), nullptr);
        EXPECT_FALSE(editorOf(first)->isExpanded());
        dropPanel();
    }

    // The selection moving while the panel is open moves the key with it.
    presets()->setLowerThirdPresets({});
    controller->selectObject(nullptr);
    showPanel();
    controller->selectObject(overGlobal);
    emit editorOf(first)->changedExpandedState(first, false);
    EXPECT_EQ(storedPairs(globalKey), (Pairs{{first, false}}));
    EXPECT_EQ(storedPairs(liveKey()), (Pairs{{first, true}}));
    controller->selectObject(nullptr);
}

// A value under the key that is no list of pairs counts as absent: the title opens unfolded and the value is
// replaced by the title's one pair; a removal leaves such a value as it is.
TEST_F(LowerThirdPanelTest, AStoredValueThatDoesNotConvertCountsAsAbsent)
{
    int first = addTitle();
    struct Case
    {
        char const* name;
        QVariant value;
    };
    Case const cases[] = {
        {"a string", QVariant(QStringLiteral("collapsed"))},
        {"a number", QVariant(7)},
        {"a list of names", QVariant(QStringList{QStringLiteral("clock")})},
        {"a map", QVariant(QVariantMap{{QStringLiteral("1"), false}})},
        {"a null value", QVariant()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QVariant> stored;
        stored.insert(liveKey(), c.value);
        stored.insert(QStringLiteral("9999"), QVariant::fromValue(Pairs{{first, false}}));
        presets()->setLowerThirdPresets(stored);
        showPanel();
        ASSERT_NE(editorOf(first), nullptr);
        EXPECT_TRUE(editorOf(first)->isExpanded());
        EXPECT_EQ(storedPairs(liveKey()), (Pairs{{first, true}}));
        EXPECT_EQ(storedPairs(QStringLiteral("9999")), (Pairs{{first, false}}));

        presets()->setLowerThirdPresets(stored);
        ASSERT_TRUE(objects().removeTitle(objectId, first));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shownIds().isEmpty(); }));
        QVariant const left = presets()->lowerThirdPresets().value(liveKey());
        EXPECT_EQ(left.userType(), c.value.userType());
        EXPECT_EQ(left, c.value) << "a removal writes nothing over it";
        dropPanel();
        first = addTitle();
    }
}

// Removing a title takes its editor (deleted at the next turn of the event loop) and its pair; the others keep
// their order, in the list and in the store. A title unknown to the panel removes nothing else.
TEST_F(LowerThirdPanelTest, RemovingATitleTakesItsEditorAndItsPair)
{
    int const first = addTitle();
    int const second = addTitle();
    int const third = addTitle();
    QMap<QString, QVariant> stored;
    stored.insert(liveKey(), QVariant::fromValue(Pairs{{third, true}, {second, false}, {first, true}}));
    presets()->setLowerThirdPresets(stored);
    showPanel();
    EXPECT_FALSE(editorOf(second)->isExpanded());
    QPointer<PresetView> const gone = editorOf(second);

    ASSERT_TRUE(objects().removeTitle(objectId, second));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return gone.isNull(); })) << "the editor is deleted";
    EXPECT_EQ(shownIds(), (QList<int>{first, third}));
    EXPECT_EQ(storedPairs(liveKey()), (Pairs{{third, true}, {first, true}}));
    QList<QWidget*> const column = listColumn();
    ASSERT_EQ(column.size(), 4);
    EXPECT_EQ(column[2], panel->emptyElement());
}

// With a panel, the user's key for the shortcut shows the first title, then the next, then hides the last; once
// the panel is gone the key does nothing.
TEST_F(LowerThirdPanelTest, TheShortcutShowsEachTitleInTurnOnlyWhileAPanelExists)
{
    ASSERT_EQ(shortcuts()->setSequenceForShortcut(ui::shortcuts::AppShortcut::show_hide_next_lower_third,
                                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9)),
              ui::shortcuts::NoError);
    int const first = addTitle();
    int const second = addTitle();
    showPanel();
    host->activateWindow();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return host->isActiveWindow(); }));
    QSignalSpy shown(&objects(), &Objects::titleShown);
    QSignalSpy hidden(&objects(), &Objects::titleHidden);
    auto const press = [&] {
        ASSERT_TRUE(test_support::pressKeys({"ctrl+shift+F9"}));
        settle(100);
    };

    press();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown.last().at(1).toInt(), first);
    press();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last().at(1).toInt(), second);
    press();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return !hidden.isEmpty() && hidden.last().at(1) == second; }));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(objects().isObjectOn(objectId));

    dropPanel();
    auto* const other = new QWidget;
    std::unique_ptr<QWidget> const keep(other);
    other->setGeometry(100, 100, 200, 200);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    other->activateWindow();
    test_support::eventuallyRunningEvents([&] { return other->isActiveWindow(); });
    EXPECT_FALSE(shortcuts()->trigger(ui::shortcuts::AppShortcut::show_hide_next_lower_third, 0))
        << "no client is left";
    ASSERT_TRUE(test_support::pressKeys({"ctrl+shift+F9"}));
    settle(300);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(objects().isObjectOn(objectId));
}

// The object taken out of its scene while the panel is open: its editors go, the list goes out of view, and neither
// the shortcut nor the add row reaches anything any more.
TEST_F(LowerThirdPanelTest, TheObjectLeavingItsSceneEmptiesThePanel)
{
    addTitle();
    addTitle();
    showPanel();
    ASSERT_EQ(panel->editors().size(), 2);
    QPointer<PresetView> const editor = panel->editors().first();
    QPointer<EmptyElement> const row = panel->emptyElement();
    ASSERT_TRUE(objects().removeObject(objectId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return panel->isEmptied(); }));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return editor.isNull(); }));
    EXPECT_TRUE(panel->editors().isEmpty());
    EXPECT_FALSE(row->isVisible());
    QSignalSpy shown(&objects(), &Objects::titleShown);
    QSignalSpy added(&objects(), &Objects::titleAdded);
    EXPECT_TRUE(shortcuts()->trigger(ui::shortcuts::AppShortcut::show_hide_next_lower_third, 0)) << "the panel's";
    emit row->createLowerThird();
    settle(100);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(panel->editors().isEmpty());
    EXPECT_TRUE(panel->isVisible()) << "the main window decides what shows next";
}

// The back button ends the object's editing.
TEST_F(LowerThirdPanelTest, TheBackButtonEndsTheEditing)
{
    ASSERT_TRUE(objects().editObject(objectId));
    ASSERT_NE(collection()->objectController()->mode(), core::video::ObjectController::NoObjectEditing);
    showPanel();
    click(panel->findChild<QWidget*>(QStringLiteral("titlesBackButton")));
    EXPECT_EQ(collection()->objectController()->mode(), core::video::ObjectController::NoObjectEditing);
}

} // namespace lower_third_panel_test
