// The selected effects under the pointer on an X display of the test's own: rows dragged to a new place, the eye and
// remove buttons, the list's menu, and a stack cleared from elsewhere while a row is being dragged.
#include "tests/support/test_main.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/tools/effects/selected_fixture.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/effects/selected_effect_widget.h"

#include <QMenu>
#include <QProcess>
#include <QTest>

// Drives a panel of stacked effects with real pointer and key input sent through xdotool, then
// compares two views of the result: the rows the panel lists and the effects the catalogue holds
// for the stack. The fixture puts three effects on one stack and opens the panel in stacking
// order, so the tests start from the same three rows. Input reaches the widgets through the event
// loop, so the tests wait for a state before they aim the next click or check it. Steps that must
// happen while a menu, a dialog or a drag is under way are armed beforehand and run once their
// condition holds.
VZ_USE_TEST_MAIN(interface_application);

namespace selected_effects {

using ui::tools::effects::SelectedEffectWidget;

namespace {

QString n(int value)
{
    return QString::number(value);
}

} // namespace

// The effects x, y and z are pushed in that order, so the stack reads X-ray, Yarrow, Zinnia from
// the bottom. The list shows the topmost first, Zinnia, Yarrow, X-ray. Expected row lists and
// expected stack lists therefore run in opposite directions.
class SelectedEffectsOnX11 : public SelectedEffectsTest
{
protected:
    void SetUp() override
    {
        SelectedEffectsTest::SetUp();
        x = addPicture(QStringLiteral("X-ray"), Qt::red);
        y = addPicture(QStringLiteral("Yarrow"), Qt::green);
        z = addPicture(QStringLiteral("Zinnia"), Qt::blue);
        ASSERT_FALSE(x.isZero() || y.isZero() || z.isZero());
        stack = addStackObject();
        ASSERT_GT(stack, 0);
        restartSettings();
        // The order is set before the panel opens, so that the first listing already follows the
        // stack.
        settings->setSortByZOrder(true);
        for (EffectHash const& hash : {x, y, z})
            ASSERT_GE(catalog().pushBackInstance(stack, hash), 0);
        settle();
        openPanel(stack);
        view->setGeometry(300, 150, 320, 260);
        showTopLevel(view.get());
        // The tests compute screen positions from the rows, so setup ends only when all three are
        // listed in their starting order.
        ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Zinnia", "Yarrow", "X-ray"}); }));
        settle();
    }

    // Gives null when no row has this name, and also when the row is another kind of widget.
    // Callers check before use.
    SelectedEffectWidget* rowWidget(QString const& name) const
    {
        InstanceItemPtr const item = row(name);
        return item ? dynamic_cast<SelectedEffectWidget*>(view->list()->rowOf(item)) : nullptr;
    }

    static QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // The pointer goes first to the pixel on the right and then to the target, so there is a real
    // movement even if it already rests there; a move to the same place would send none. The
    // assertion leaves only this function, so a failed click marks the test as failed but the
    // caller runs on.
    static void clickAt(QPoint at)
    {
        ASSERT_TRUE(
            test_support::runXdotoolRunningEvents({"mousemove", n(at.x() + 1), n(at.y()), "sleep", "0.1", "mousemove",
                                                   n(at.x()), n(at.y()), "sleep", "0.1", "click", "1"}));
    }

    // Press at `from`, move in small steps past the start distance, rest at `to`; the release only with `release`.
    static QStringList dragArguments(QPoint from, QPoint to, bool release)
    {
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing keeps the steps even and makes the last one land exactly
            // on `to`. For a drag 60 pixels down, step 1 is 5 pixels below the start, step 6 is 30
            // and step 12 is 60.
            QPoint const p = from + (to - from) * i / steps;
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        // A last nudge of one pixel and back gives the list fresh movement at the drop place
        // before the button comes up.
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep"
                  << "0.2"
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.1";
        if (release)
            arguments << "mouseup"
                      << "1";
        return arguments;
    }

    // Opens the list's menu with a click and takes the entry (none: closes it); the entries with their check marks.
    QStringList chooseFromMenu(QString const& entry)
    {
        QStringList texts;
        // The step is set up before the click below, so it is already watching when the menu
        // appears. The texts are read before the entry is taken, so the check marks show the state
        // before the choice.
        test_support::WhenReady const step(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QTest::qWait(150);
                for (QString const& text : test_support::menuTexts(menu)) {
                    QAction* const action = test_support::menuEntry(menu, text);
                    QString mark;
                    // An unchecked but checkable entry would read "Sort by Name [ ]". The lists
                    // expected below have no such mark, so they also require that the order not in
                    // force is not checkable at all.
                    if (action && action->isCheckable())
                        mark = action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
                    if (action && !action->isEnabled())
                        mark += QStringLiteral(" (off)");
                    texts << text + mark;
                }
                QAction* const action = entry.isEmpty() ? nullptr : test_support::menuEntry(menu, entry);
                // An entry that is not found takes the same path as an empty one: the menu closes
                // and nothing is chosen. The caller notices it by the effect that never comes.
                if (!action) {
                    menu->close();
                    return;
                }
                QPoint const at = menu->mapToGlobal(menu->actionGeometry(action).center());
                test_support::runXdotool({"mousemove", n(at.x()), n(at.y()), "sleep", "0.15", "click", "1"});
            });
        QWidget* const button = view->findChild<QWidget*>(QStringLiteral("selectedEffectsMenuButton"));
        // This function returns a value, so it cannot use the fatal assertions. Without a button
        // the click is skipped, and the wait below fails as well.
        EXPECT_NE(button, nullptr);
        if (button)
            clickAt(centreOf(button));
        // The step fills `texts` and refers to locals of this function, so it has to finish before
        // the return.
        EXPECT_TRUE(waitFor([&] { return step.ran(); })) << "no menu opened";
        settle();
        return texts;
    }

    // Looks at the child widgets of each window as well as at the window itself, so the dialog is
    // found whether it is embedded in a host window or stands alone. A dialog that exists but is
    // not visible does not count.
    static ui::dialogs::NameDialog* shownNameDialog()
    {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            for (QWidget* const widget : window->findChildren<QWidget*>()) {
                auto* const dialog = dynamic_cast<ui::dialogs::NameDialog*>(widget);
                if (dialog && dialog->isVisible())
                    return dialog;
            }
            auto* const dialog = dynamic_cast<ui::dialogs::NameDialog*>(window);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    EffectHash x;
    EffectHash y;
    EffectHash z;
    int stack = 0;
};

// A row dragged onto the lower edge of the last row goes first in the stack; one dragged onto the upper edge of the
// top row goes last.
TEST_F(SelectedEffectsOnX11, DraggedRowsReorderTheStack)
{
    // `rows` is read from the top of the list and `stack` from the bottom of the stack, so each is
    // the reverse of the other.
    struct Drag
    {
        char const* what;
        char const* dragged;
        bool toTop;
        QStringList rows;
        QStringList stack;
    };
    // Each case starts from the order the one before it left: Zinnia, Yarrow, X-ray becomes
    // Yarrow, X-ray, Zinnia, then X-ray, Yarrow, Zinnia, then Zinnia, X-ray, Yarrow. Cases cannot
    // be moved or dropped without working out the later ones again.
    Drag const drags[] = {
        {"Z onto the lower edge of the last row",
         "Zinnia",
         false,
         {"Yarrow", "X-ray", "Zinnia"},
         {"Zinnia", "X-ray", "Yarrow"}},
        {"X from the middle above the first row",
         "X-ray",
         true,
         {"X-ray", "Yarrow", "Zinnia"},
         {"Zinnia", "Yarrow", "X-ray"}},
        {"Z from the bottom above the first row",
         "Zinnia",
         true,
         {"Zinnia", "X-ray", "Yarrow"},
         {"Yarrow", "X-ray", "Zinnia"}},
    };
    for (Drag const& drag : drags) {
        SCOPED_TRACE(drag.what);
        // Read again for each case, since the drag before has changed which rows are first and
        // last.
        std::vector<InstanceItemPtr> const shown = rows();
        QWidget* const first = view->list()->rowOf(shown.front());
        QWidget* const last = view->list()->rowOf(shown.back());
        QWidget* const dragged = rowWidget(QString::fromLatin1(drag.dragged));
        ASSERT_NE(dragged, nullptr);
        QPoint const from = dragged->mapToGlobal(QPoint(dragged->width() / 3, dragged->height() / 2));
        // The drop lands two pixels below the top of the first row or just inside the bottom of
        // the last one, so it means before or after that row.
        QPoint const to = drag.toTop ? first->mapToGlobal(QPoint(first->width() / 3, 2))
                                     : last->mapToGlobal(QPoint(last->width() / 3, last->height() - 3));
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(dragArguments(from, to, true)));
        EXPECT_TRUE(waitFor([&] { return rowNames() == drag.rows; }))
            << rowNames().join(',').toStdString() << " over " << stackNames(stack).join(',').toStdString();
        EXPECT_EQ(stackNames(stack), drag.stack);
        settle();
    }
}

// Under the pointer a row shows its buttons: the eye hides the effect on the stack and shows it again, the cross
// takes it off.
TEST_F(SelectedEffectsOnX11, TheEyeAndTheCrossReachTheStack)
{
    SelectedEffectWidget* const yarrow = rowWidget(QStringLiteral("Yarrow"));
    ASSERT_NE(yarrow, nullptr);
    QWidget* const eye = yarrow->findChild<QWidget*>(QStringLiteral("selectedEffectVisibility"));
    QWidget* const cross = yarrow->findChild<QWidget*>(QStringLiteral("selectedEffectRemove"));
    ASSERT_TRUE(eye && cross);
    EXPECT_TRUE(cross->isHidden()) << "only under the pointer";
    EXPECT_TRUE(eye->isHidden()) << "a shown effect shows its eye only under the pointer";

    // The flags come in stack order, so Yarrow is the middle one: hiding it gives true, false,
    // true.
    auto const enabledOnStack = [&] {
        QList<bool> flags;
        for (core::facade::EffectInstance const& instance : catalog().instances(stack))
            flags << instance.enabled;
        return flags;
    };
    // The click serves to bring the pointer over the row. The eye is hidden until then, so the
    // test waits for it before aiming at it.
    clickAt(centreOf(yarrow));
    ASSERT_TRUE(waitFor([&] { return !eye->isHidden(); }));
    clickAt(centreOf(eye));
    ASSERT_TRUE(waitFor([&] { return enabledOnStack() == QList<bool>({true, false, true}); }));
    // The catalogue and the row are checked apart, because the row learns of the change on its
    // own.
    ASSERT_TRUE(waitFor([&] { return !yarrow->isItemEnabled(); }));
    test_support::moveCursorAway();
    ASSERT_TRUE(waitFor([&] { return cross->isHidden(); }));
    EXPECT_FALSE(eye->isHidden()) << "a hidden effect keeps its eye";

    // Apart in time and place from the first click, so that the two are no double click.
    QTest::qWait(500);
    clickAt(centreOf(eye) + QPoint(2, 1));
    ASSERT_TRUE(waitFor([&] { return enabledOnStack() == QList<bool>({true, true, true}); }));
    QTest::qWait(500);
    clickAt(centreOf(cross));
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Zinnia", "X-ray"}); }));
    EXPECT_EQ(stackNames(stack), (QStringList{"X-ray", "Zinnia"}));
}

// The menu checks the current order; "Sort by Name" groups, "Sort by Z-Order" goes back; show/hide all and remove
// all reach the stack.
TEST_F(SelectedEffectsOnX11, TheMenuSwitchesTheOrderAndCommandsTheStack)
{
    int const pack = catalog().createPack(QStringLiteral("Thicket"));
    ASSERT_GE(pack, 0);
    // X-ray and Zinnia share the pack, so sorting by name folds them into the one row "[Thicket]"
    // and leaves Yarrow by itself.
    ASSERT_TRUE(catalog().setEffectsPack({x, z}, pack));
    settle();
    // Whether a preset can be saved depends on the setting the test runs in, so the expected text
    // is taken from the presenter.
    QString const save = QStringLiteral("Save as Preset...") +
                         (presenter()->canSaveEffectAsPreset() ? QString() : QStringLiteral(" (off)"));
    EXPECT_EQ(chooseFromMenu(QStringLiteral("Sort by Name")),
              (QStringList{save, "", "Sort by Name", "Sort by Z-Order [x]", "", "Show/Hide all effects",
                           "Remove all effects from list"}));
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"[Thicket]", "Yarrow"});
    })) << rowNames().join(',').toStdString();
    ASSERT_NE(manager->settings(), nullptr);
    EXPECT_FALSE(manager->settings()->sortByZOrder());

    EXPECT_EQ(chooseFromMenu(QStringLiteral("Show/Hide all effects")),
              (QStringList{save, "", "Sort by Name [x]", "Sort by Z-Order", "", "Show/Hide all effects",
                           "Remove all effects from list"}));
    // The three effects start enabled, so the command hides them all. An empty stack would pass
    // this too; the three rows expected after the next choice show that none was removed.
    ASSERT_TRUE(waitFor([&] {
        QList<core::facade::EffectInstance> const listed = catalog().instances(stack);
        return std::none_of(listed.begin(), listed.end(),
                            [](core::facade::EffectInstance const& instance) { return instance.enabled; });
    }));

    chooseFromMenu(QStringLiteral("Sort by Z-Order"));
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Zinnia", "Yarrow", "X-ray"}); }));
    EXPECT_TRUE(manager->settings()->sortByZOrder());
    chooseFromMenu(QStringLiteral("Remove all effects from list"));
    ASSERT_TRUE(waitFor([&] { return rows().empty(); }));
    EXPECT_TRUE(catalog().instances(stack).isEmpty());
    catalog().removePack(pack);
}

// "Save as Preset..." asks for a name and makes a group effect of the stack's effects, which the catalogue adds.
TEST_F(SelectedEffectsOnX11, SaveAsPresetMakesAGroupEffect)
{
    ASSERT_TRUE(presenter()->canSaveEffectAsPreset());
    // The window the name dialog shows over.
    std::unique_ptr<ui::main::MainWindow> const dialogHost = ui::main::MainWindow::createDialogHost();
    dialogHost->windowWidget()->setGeometry(700, 40, 600, 500);
    dialogHost->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogHost->windowWidget()));
    // Showing the host window may have taken the activation, so the panel gets it back before its
    // menu is used.
    view->activateWindow();
    // The spy is connected before the menu is used, so that no early signal is missed.
    QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
    QString title;
    test_support::WhenReady const answer([] { return shownNameDialog() != nullptr; },
                                         [&] {
                                             if (ui::dialogs::NameDialog* const dialog = shownNameDialog()) {
                                                 title = dialog->windowTitle();
                                                 QTest::qWait(100);
                                                 test_support::runXdotool({"type", "--delay", "30", "Campfire"});
                                                 QElapsedTimer typed;
                                                 typed.start();
                                                 // The typed letters arrive as events, so they must
                                                 // be processed until the whole name is in the field.
                                                 // After five seconds the dialog is accepted anyway,
                                                 // and the check of the preset's name then fails.
                                                 while (dialog->name() != QStringLiteral("Campfire") &&
                                                        typed.elapsed() < 5000)
                                                     QApplication::processEvents(QEventLoop::AllEvents, 10);
                                                 dialog->accept();
                                                 return;
                                             }
                                         });
    chooseFromMenu(QStringLiteral("Save as Preset..."));
    ASSERT_TRUE(waitFor([&] { return answer.ran(); })) << "no name asked";
    EXPECT_EQ(title, QStringLiteral("Save as Preset..."));
    ASSERT_TRUE(waitFor([&] { return !added.isEmpty(); }, 20000));
    std::optional<core::facade::EffectRecord> const preset = catalog().effect(added.last().at(0).value<EffectHash>());
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->name, QStringLiteral("Campfire"));
    EXPECT_EQ(stackNames(stack), (QStringList{"X-ray", "Yarrow", "Zinnia"})) << "the stack stays as it was";
}

// The stack is emptied from elsewhere while a row is held in a drag: the rows go, the drop asks nothing, and the
// panel goes on working.
TEST_F(SelectedEffectsOnX11, AStackClearedDuringADragLeavesNoRowsAndNoMove)
{
    SelectedEffectWidget* const dragged = rowWidget(QStringLiteral("Zinnia"));
    QWidget* const last = view->list()->rowOf(rows().back());
    ASSERT_TRUE(dragged && last);
    QPoint const from = dragged->mapToGlobal(QPoint(dragged->width() / 3, dragged->height() / 2));
    // Both points are worked out while the rows still exist; the row widgets are not touched once
    // the stack is cleared.
    QPoint const to = last->mapToGlobal(QPoint(last->width() / 3, last->height() - 3));

    // Once the pointer rests at the drop place the stack is cleared, then the button comes up.
    bool cleared = false;
    // Declared before the armed step that uses it, and so destroyed after it.
    QProcess release;
    QElapsedTimer clock;
    clock.start();
    test_support::WhenReady const clear(
        [&] { return clock.elapsed() > 1400; },
        [&] {
            for (core::facade::EffectInstance const& instance : catalog().instances(stack))
                catalog().removeInstance(stack, instance.id);
            cleared = true;
            // The removals reach the rows while the drag goes on.
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 300)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            // Started without waiting for it to end, so events go on being handled during the
            // drop. The move of two pixels comes first, so the list also sees movement after its
            // rows have gone.
            release.start(QStringLiteral("xdotool"), {"mousemove", n(to.x()), n(to.y() + 2), "mouseup", "1"});
        });
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(dragArguments(from, to, false)));
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    // A process not yet started counts as not running too, so the wait for `cleared` has to come
    // first.
    ASSERT_TRUE(waitFor([&] { return release.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(waitFor([&] { return rows().empty(); }));
    settle();
    EXPECT_TRUE(catalog().instances(stack).isEmpty());

    // The panel still follows the stack.
    ASSERT_GE(catalog().pushBackInstance(stack, y), 0);
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Yarrow"}); }));
}

} // namespace selected_effects
