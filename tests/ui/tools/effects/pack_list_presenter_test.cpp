// The pack list over the effects panel manager of a real engine root, used through an X display: the catalogue's
// packs with "All Effects" and the pinned ones first, pins, renames typed in place reaching the catalogue's store
// (read with sqlite3), blank, cancelled and reserved names keeping the old one, and "All Effects" kept as it is.
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/pack_list_presenter.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

using ui::tools::effects::EffectManager;
using ui::tools::effects::pack::ListPresenter;

class PackListPresenter : public PackListTest
{
protected:
    void TearDown() override
    {
        presenter.reset();
        host.reset();
        manager.reset();
        PackListTest::TearDown();
    }

    void startPresenter()
    {
        startEngine();
        manager = std::make_unique<EffectManager>(&root->facades, 0);
        settle();
        view = showList();
        presenter = std::make_unique<ListPresenter>(view, manager.get());
        settle();
    }

    InfoPtr infoOf(int packId) const { return manager->packInfoCollector()->infoFromPackID(packId); }
    InfoPtr allEffects() const
    {
        return manager->packInfoCollector()->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
    }
    ItemWidget* rowOf(int packId) const { return view->itemWidget(infoOf(packId)); }

    // The pack's name as the catalogue's store holds it.
    static QString storedName(int packId)
    {
        return test_support::sqliteQuery(
            core::misc::dataLocation() + QStringLiteral("/state_storage"),
            QStringLiteral("SELECT name FROM effect_pack_table WHERE id = %1;").arg(packId));
    }

    static bool pointAt(QWidget* widget, QPoint offset = QPoint())
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center() + offset);
        return test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }

    static bool clickOn(QWidget* widget, int repeat = 1, QPoint offset = QPoint())
    {
        if (!pointAt(widget, offset))
            return false;
        QStringList arguments{QStringLiteral("click")};
        if (repeat > 1)
            arguments << QStringLiteral("--repeat") << QString::number(repeat) << QStringLiteral("--delay")
                      << QStringLiteral("60");
        arguments << QStringLiteral("1");
        return test_support::runXdotool(arguments);
    }

    static bool away() { return test_support::runXdotool({QStringLiteral("mousemove"), "0", "0"}); }

    std::unique_ptr<EffectManager> manager;
    ListView* view = nullptr;
    std::unique_ptr<ListPresenter> presenter;
};

TEST_F(PackListPresenter, ListFollowsTheCatalogueAndPinsMoveRows)
{
    startPresenter();
    int const id = createPack(QStringLiteral("Glitter"));
    settle();
    ASSERT_TRUE(waitFor([&] { return rowOf(id) != nullptr; }));
    EXPECT_EQ(titles(view).front(), QStringLiteral("All Effects"));
    EXPECT_EQ(titles(view).back(), QStringLiteral("Glitter")) << "a new pack comes last";
    EXPECT_EQ(titles(view).size(), int(manager->packInfoCollector()->orderedInfoList().size()) + 1);

    // The pin button of the new pack pins it in the catalogue, and its row goes to the top.
    ItemWidget* const row = rowOf(id);
    ASSERT_TRUE(pointAt(row, QPoint(-60, 0)));
    ASSERT_TRUE(waitFor([&] { return pinButton(row)->isVisible(); }));
    ASSERT_TRUE(clickOn(pinButton(row)));
    ASSERT_TRUE(waitFor([&] { return catalog().pack(id) && catalog().pack(id)->pinned; }));
    ASSERT_TRUE(waitFor([&] { return rowsInOrder(view).front() == row; }));
    EXPECT_EQ(rowOf(id), row) << "the same row, moved";
    EXPECT_EQ(titles(view).at(1), QStringLiteral("All Effects"));

    // "All Effects" is pinned as the built-in pack it is, and then leads the pinned ones.
    ItemWidget* const all = view->itemWidget(allEffects());
    ASSERT_TRUE(away());
    ASSERT_TRUE(pointAt(all, QPoint(-60, 0)));
    ASSERT_TRUE(waitFor([&] { return pinButton(all)->isVisible(); }));
    EXPECT_FALSE(removeButton(all)->isVisible());
    EXPECT_FALSE(moveButton(all)->isVisible());
    ASSERT_TRUE(clickOn(pinButton(all)));
    ASSERT_TRUE(waitFor([&] { return catalog().isAllEffectsPinned(); }));
    ASSERT_TRUE(waitFor([&] { return titles(view).mid(0, 2) == QStringList{"All Effects", "Glitter"}; }));

    // Unpinned again, the pack goes back to the end.
    ASSERT_TRUE(away());
    ASSERT_TRUE(clickOn(pinButton(row)));
    ASSERT_TRUE(waitFor([&] { return titles(view).back() == QStringLiteral("Glitter"); }));
    EXPECT_FALSE(catalog().pack(id)->pinned);

    // Removed in the catalogue behind the list's back: its row goes.
    QPointer<ItemWidget> const gone = row;
    ASSERT_TRUE(catalog().removePack(id));
    made.removeAll(id);
    ASSERT_TRUE(waitFor([&] {
        settle();
        return !gone;
    }));
    EXPECT_EQ(titles(view).count(QStringLiteral("Glitter")), 0);
}

TEST_F(PackListPresenter, RenameTypedInPlaceReachesTheCatalogue)
{
    startPresenter();
    int const id = createPack(QStringLiteral("Winter"));
    createPack(QStringLiteral("Other"));
    settle();
    ASSERT_TRUE(waitFor([&] { return rowOf(id) != nullptr; }));
    ASSERT_EQ(storedName(id), QStringLiteral("Winter"));

    struct Case
    {
        char const* what;
        QStringList keys;
        QString name;
    };
    Case const cases[] = {
        {"typed, Return", {"S", "p", "r", "i", "n", "g", "Return"}, "Spring"},
        {"spaces around are dropped", {"space", "S", "u", "m", "space", "Return"}, "Sum"},
        {"blank keeps the name", {"space", "space", "Return"}, "Sum"},
        {"emptied keeps the name", {"BackSpace", "Return"}, "Sum"},
        {"Escape cancels", {"F", "a", "l", "l", "Escape"}, "Sum"},
        {"another pack's name, in other case, is refused", {"o", "T", "H", "E", "R", "Return"}, "Sum"},
        {"the name of All Effects is refused",
         {"a", "l", "l", "space", "e", "f", "f", "e", "c", "t", "s", "Return"},
         "Sum"},
        {"its own name in another case is a rename", {"s", "U", "M", "Return"}, "sUM"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ItemWidget* const row = rowOf(id);
        ASSERT_TRUE(row);
        ASSERT_TRUE(away());
        ASSERT_TRUE(clickOn(row, 2, QPoint(-50, 0)));
        ASSERT_TRUE(waitFor([&] { return row->isTitleEditing() && editor(row)->hasFocus(); }));
        ASSERT_TRUE(test_support::pressKeys(c.keys));
        ASSERT_TRUE(waitFor([&] { return !row->isTitleEditing(); }));
        // The rename comes back from the catalogue through the pack model.
        ASSERT_TRUE(waitFor([&] {
            settle();
            return row->title() == c.name;
        }));
        EXPECT_EQ(storedName(id), c.name);
        EXPECT_EQ(infoOf(id)->name(), c.name);
    }

    // "All Effects" is not renamed: a double click opens no editor.
    ItemWidget* const all = view->itemWidget(allEffects());
    QSignalSpy asked(view, &ListView::beginEditingRequest);
    ASSERT_TRUE(away());
    ASSERT_TRUE(clickOn(all, 2, QPoint(-50, 0)));
    ASSERT_TRUE(waitFor([&] { return asked.count() == 1; }));
    settle();
    EXPECT_FALSE(all->isTitleEditing());
}

// A pack removed while its name is typed: the edit ends with it, and nothing is renamed.
TEST_F(PackListPresenter, PackRemovedWhileRenamedRenamesNothing)
{
    startPresenter();
    int const id = createPack(QStringLiteral("Doomed"));
    settle();
    ASSERT_TRUE(waitFor([&] { return rowOf(id) != nullptr; }));
    QPointer<ItemWidget> const row = rowOf(id);
    InfoPtr const info = infoOf(id);
    ASSERT_TRUE(clickOn(row, 2, QPoint(-50, 0)));
    ASSERT_TRUE(waitFor([&] { return row->isTitleEditing() && editor(row)->hasFocus(); }));
    ASSERT_TRUE(test_support::pressKeys({"N", "e", "w"}));
    ASSERT_TRUE(catalog().removePack(id));
    made.removeAll(id);
    ASSERT_TRUE(waitFor([&] {
        settle();
        return !row;
    }));
    ASSERT_TRUE(test_support::pressKeys({"Return"}));
    settle();
    EXPECT_EQ(info->name(), QStringLiteral("Doomed"));
    EXPECT_EQ(storedName(id), QString()) << "no row for it";
    EXPECT_EQ(titles(view).count(QStringLiteral("New")), 0);
}

TEST_F(PackListPresenter, WithoutFacadesTheListIsEmptyAndDrivesNothing)
{
    EffectManager alone(nullptr, 0);
    ListView* const list = showList();
    ListPresenter idle(list, &alone);
    settle();
    EXPECT_LE(titles(list).size(), 1) << "at most All Effects";
    if (InfoPtr const all = alone.packInfoCollector() ? alone.packInfoCollector()->embeddedPackInfo(
                                                            core::facade::EmbeddedEffectPack::AllEffects)
                                                      : nullptr) {
        emit list->pinRequest(all);
        emit list->removeRequest(all);
        emit list->endEditingRequest(all, QStringLiteral("Renamed"));
        settle();
        EXPECT_EQ(all->name(), QStringLiteral("All Effects"));
    }
}

} // namespace pack_list_test
