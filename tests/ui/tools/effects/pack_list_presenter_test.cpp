// The pack list over the effects panel manager of a real engine root, used through an X display: the catalogue's
// packs with "All Effects" and the pinned ones first, pins, renames typed in place reaching the catalogue's store
// (read with sqlite3), blank, cancelled and reserved names keeping the old one, and "All Effects" kept as it is.
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/pack_list_presenter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

using ui::tools::effects::EffectManager;
using ui::tools::effects::pack::ListPresenter;

// The settings node the effects panel's host keeps; the manager's own settings are its child.
class HostNode : public ui::common::AppSettingsObject
{
public:
    HostNode() { initFromRootTree({QStringLiteral("ui_root"), QStringLiteral("pack_list_test")}); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Answers the confirmation that the next removal shows, as a person does on the X display: the "Don't show again"
// box ticked or not, then Delete or Cancel. It polls from a timer, which also runs in the dialog's modal wait.
class Confirmation : public QObject
{
public:
    Confirmation(bool tick, bool accept) : tick(tick), accept(accept)
    {
        connect(&poll, &QTimer::timeout, this, &Confirmation::onPoll);
        poll.start(20);
    }

    int shown = 0;

private:
    void onPoll()
    {
        ui::dialogs::StandardDialog* dialog = nullptr;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const found = qobject_cast<ui::dialogs::StandardDialog*>(widget); found && found->isVisible())
                dialog = found;
        if (!dialog || !QTest::qWaitForWindowExposed(dialog->window()))
            return;
        poll.stop();
        ++shown;
        QString const wanted = QCoreApplication::translate("Mix", accept ? "Delete" : "Cancel");
        ui::controls::FlatButton* button = nullptr;
        for (auto* const candidate : dialog->findChildren<ui::controls::FlatButton*>())
            if (candidate->text() == wanted)
                button = candidate;
        auto* const box = dialog->findChild<ui::controls::CheckBox*>();
        if (!button || !box) {
            ADD_FAILURE() << "the confirmation lacks its buttons";
            dialog->reject();
            return;
        }
        if (tick)
            EXPECT_TRUE(clickAt(box));
        EXPECT_EQ(box->isChecked(), tick);
        EXPECT_TRUE(clickAt(button));
    }

    static bool clickAt(QWidget* widget)
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    bool const tick;
    bool const accept;
    QTimer poll;
};

class PackListPresenter : public PackListTest
{
protected:
    void TearDown() override
    {
        presenter.reset();
        host.reset();
        manager.reset();
        dialogHost.reset();
        PackListTest::TearDown();
    }

    void startPresenter()
    {
        startEngine();
        // The confirmations show over the main window, beside the list.
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->setGeometry(580, 100, 640, 480);
        dialogHost->show();
        makePresenter();
    }

    // The manager bound under the host's node, as the effects panel makes it, and the list over it.
    void makePresenter()
    {
        presenter.reset();
        host.reset();
        manager = std::make_unique<EffectManager>(&root->facades, 0);
        manager->bindSettings(node);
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
        // A list just given new rows lays them out later: aim where the widget will be.
        QList<QWidget*> chain;
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            chain.prepend(parent);
        for (QWidget* const parent : chain)
            if (parent->layout())
                parent->layout()->activate();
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

    QString storedConfirmation() const
    {
        return test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral(
                "SELECT hex(data) FROM value WHERE object_id = %1 AND name = 'comfirm_deletion_of_effect_pack';")
                .arg(manager->ID()));
    }

    // Clicks the pack's remove button; the confirmation, when one shows, is answered so.
    bool removeByButton(int packId)
    {
        ItemWidget* const row = rowOf(packId);
        if (!row || !away() || !pointAt(row, QPoint(-60, 0)))
            return false;
        if (!waitFor([&] { return removeButton(row)->isVisible(); }))
            return false;
        return clickOn(removeButton(row));
    }

    HostNode node;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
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

// The renames in a suite of their own: typing them takes a while.
class PackListRenaming : public PackListPresenter
{
};

TEST_F(PackListRenaming, RenameTypedInPlaceReachesTheCatalogue)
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

// Removing asks first: Cancel keeps the pack; Delete with "Don't show again" ticked removes it and stores the
// answer, so that a manager made again from the store removes the next pack at once. A built-in pack offers no
// remove button, and the move button asks the host for the move-effects dialog of the pack.
TEST_F(PackListPresenter, RemoveAsksFirstUntilToldNotTo)
{
    startPresenter();
    int const kept = createPack(QStringLiteral("Keep"));
    int const first = createPack(QStringLiteral("First"));
    int const second = createPack(QStringLiteral("Second"));
    settle();
    ASSERT_TRUE(waitFor([&] { return rowOf(second) != nullptr; }));

    {
        Confirmation cancel(false, false);
        ASSERT_TRUE(removeByButton(first));
        ASSERT_TRUE(waitFor([&] { return cancel.shown == 1; }, 15000));
        settle();
        EXPECT_TRUE(catalog().pack(first));
        EXPECT_TRUE(rowOf(first));
    }
    {
        Confirmation remove(true, true);
        ASSERT_TRUE(removeByButton(first));
        ASSERT_TRUE(waitFor([&] { return remove.shown == 1; }, 15000));
        ASSERT_TRUE(waitFor([&] {
            settle();
            return !rowOf(first);
        }));
        EXPECT_FALSE(catalog().pack(first));
        made.removeAll(first);
        EXPECT_EQ(test_support::sqliteQuery(
                      core::misc::dataLocation() + QStringLiteral("/state_storage"),
                      QStringLiteral("SELECT count(*) FROM effect_pack_table WHERE id = %1;").arg(first)),
                  QStringLiteral("0"));
        EXPECT_FALSE(storedConfirmation().isEmpty()) << "the answer is stored";
    }

    // Made again from the store: no question.
    makePresenter();
    ASSERT_TRUE(rowOf(second));
    {
        Confirmation none(false, false);
        ASSERT_TRUE(removeByButton(second));
        ASSERT_TRUE(waitFor(
            [&] {
                settle();
                return !rowOf(second);
            },
            15000));
        EXPECT_EQ(none.shown, 0);
        EXPECT_FALSE(catalog().pack(second));
        made.removeAll(second);
    }

    // The built-in packs and "All Effects" offer no remove button; the move button asks for the dialog.
    QSignalSpy moves(presenter.get(), &ListPresenter::moveEffectsRequest);
    for (core::facade::EffectPackRecord const& record : catalog().packs()) {
        if (record.categoryType != 12)
            continue;
        ItemWidget* const builtIn = rowOf(record.id);
        ASSERT_TRUE(builtIn);
        ASSERT_TRUE(away());
        ASSERT_TRUE(pointAt(builtIn, QPoint(-60, 0)));
        ASSERT_TRUE(waitFor([&] { return pinButton(builtIn)->isVisible(); }));
        EXPECT_FALSE(removeButton(builtIn)->isVisible()) << record.name.toStdString();
        EXPECT_FALSE(moveButton(builtIn)->isVisible());
    }
    ItemWidget* const keptRow = rowOf(kept);
    ASSERT_TRUE(away());
    ASSERT_TRUE(pointAt(keptRow, QPoint(-60, 0)));
    ASSERT_TRUE(waitFor([&] { return moveButton(keptRow)->isVisible(); }));
    ASSERT_TRUE(clickOn(moveButton(keptRow)));
    ASSERT_TRUE(waitFor([&] { return moves.count() == 1; }));
    EXPECT_EQ(moves.at(0).at(0).toInt(), kept);
    emit view->moveToRequest(allEffects());
    emit view->removeRequest(allEffects());
    settle();
    EXPECT_EQ(moves.count(), 1) << "All Effects takes no effects";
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
