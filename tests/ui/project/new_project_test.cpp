// "New Project" from the main menu on a real engine root: the question's answers, the save first that must
// succeed before the project goes, and a project without sources that is new already.

#include "tests/support/test_main.h"
#include "tests/ui/project/packages_fixture.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/main/main_menu_controller.h"

#include <QAction>
#include <QMenu>

// Plays the menu command through real menus and modal dialogs and judges it by what is left of the
// scenes. The fixture starts from two scenes, the first holding one picture, so that a kept
// project and a cleaned one can be told apart by count and by files. A test registers its dialog
// answers in a script first and then chooses the entry, because the dialogs open while that call
// is still running. The cases of the table share one engine, so the picture and the second scene
// are put back where an earlier case has removed them.
VZ_USE_TEST_MAIN(interface_application);

namespace packages_test {

namespace {

using ui::dialogs::NewProjectDialog;

// Searches depth first in menu order, testing an action's own text before its submenu, and returns
// null when nothing matches.
QAction* entryNamed(QMenu* menu, QString const& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* const inner = entryNamed(action->menu(), text))
                return inner;
    }
    return nullptr;
}

class NewProjectTest : public Packages
{
protected:
    void SetUp() override
    {
        Packages::SetUp();
        // The controller gets a raw pointer to the application, so it is created after the base
        // set-up and released before the base tear-down.
        controller =
            std::make_unique<ui::main::MainMenuController>(application.get(), interfaceSettings(), shortcuts());
        scene = firstScene();
        addFileLayer(scene, makeImage(QDir(work).filePath(QStringLiteral("kept.png")), Qt::red), false);
        sceneAt(1);
        ASSERT_EQ(sceneCount(), 2);
    }

    void TearDown() override
    {
        controller.reset();
        Packages::TearDown();
    }

    // Opens the main menu, chooses File > New Project, and lets the command run with the script's answers.
    void chooseNewProject()
    {
        // The call that opens the menu does not return while the menu is open, so the entry is
        // chosen from a timer that ticks in the menu's event loop.
        QTimer chooser;
        chooser.setInterval(5);
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* const menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible())
                    continue;
                if (QAction* const entry = entryNamed(menu, QStringLiteral("New Project"))) {
                    // Stopped before the trigger, so that a tick in a nested event loop cannot
                    // trigger the entry twice.
                    chooser.stop();
                    entry->trigger();
                    menu->close();
                    return;
                }
            }
        });
        chooser.start();
        controller->execWithOrigin(QPoint(200, 100), 10);
        // The command runs from the event loop once the menu has closed; its dialogs are modal.
        settle(50);
    }

    int sceneCount() const
    {
        auto const ids = scenes().slotIDs();
        // An empty slot is listed as -1 and is not counted: slots 5, -1, 7 give 3 - 1 = 2 scenes.
        return int(ids.size() - std::count(ids.begin(), ids.end(), -1));
    }

    std::unique_ptr<ui::main::MainMenuController> controller;
    int scene = -1;
};

TEST_F(NewProjectTest, EachAnswerOfTheQuestion)
{
    struct Case
    {
        char const* name;
        std::function<void(DialogScript&, QString const&)> answer;
        bool cleaned;
    };
    // The folder is captured by value because the returned handler runs long after this call has
    // ended.
    auto const saveTo = [](QString const& folder) {
        return [folder](ProjectExport& dialog) {
            setTarget(dialog, QDir(folder).filePath(QStringLiteral("before new")));
            click(buttonWithText(dialog, QStringLiteral("Save")));
        };
    };
    Case const cases[] = {
        {"cancel",
         [](DialogScript& s, QString const&) {
             s.on<NewProjectDialog>([](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); });
         },
         false},
        {"do not save",
         [](DialogScript& s, QString const&) {
             s.on<NewProjectDialog>(
                 [](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Do not save"))); });
         },
         true},
        {"save, then the export dialog cancelled",
         [](DialogScript& s, QString const&) {
             s.on<NewProjectDialog>([](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Save"))); });
             s.on<ProjectExport>([](ProjectExport& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); });
         },
         false},
        {"save, and the export fails",
         [saveTo](DialogScript& s, QString const& unwritable) {
             s.on<NewProjectDialog>([](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Save"))); });
             s.on<ProjectExport>([unwritable, saveTo](ProjectExport& d) {
                 saveTo(unwritable)(d);
                 // Waits for the message to appear before waiting for it to go: the second wait
                 // alone would pass at once, before the failure was reported. The export dialog is
                 // still open afterwards and needs its own Cancel.
                 waitFor([] { return shownDialog<ui::dialogs::StandardDialog>() != nullptr; });
                 waitFor([] { return shownDialog<ui::dialogs::StandardDialog>() == nullptr; });
                 click(buttonWithText(d, QStringLiteral("Cancel")));
             });
             s.on<ui::dialogs::StandardDialog>([](ui::dialogs::StandardDialog& d) { d.reject(); });
         },
         false},
        {"save, and the export succeeds",
         [saveTo](DialogScript& s, QString const&) {
             s.on<NewProjectDialog>([](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Save"))); });
             s.on<ProjectExport>([saveTo](ProjectExport& d) { saveTo(QDir::homePath())(d); });
         },
         true},
    };
    QString const unwritable = unwritableFolder();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // After "do not save" at most one empty scene is left, so the set-up is repeated; after
        // "cancel" both scenes and the picture are still there and nothing is added.
        if (sceneCount() < 2 || filesOf(collection()->idAtIndex(0)).isEmpty()) {
            addFileLayer(firstScene(), QDir(work).filePath(QStringLiteral("kept.png")), false);
            sceneAt(1);
        }
        {
            DialogScript script;
            c.answer(script, unwritable);
            chooseNewProject();
        }
        if (c.cleaned) {
            EXPECT_LE(sceneCount(), 1) << "only the live scene stays, emptied";
            EXPECT_TRUE(filesOf(collection()->idAtIndex(0)).isEmpty());
        } else {
            EXPECT_EQ(sceneCount(), 2);
            // One file exactly: the picture is neither lost nor added a second time.
            EXPECT_EQ(filesOf(collection()->idAtIndex(0)).size(), 1);
        }
    }
    EXPECT_TRUE(QFileInfo(QDir::home().filePath(QStringLiteral("before new.vzpro"))).isFile());
}

// A project without a single source is new already: nothing is asked.
TEST_F(NewProjectTest, AProjectWithoutSourcesAsksNothing)
{
    core()->projects().cleanProject();
    DialogScript script;
    bool asked = false;
    // Rejects the dialog should it appear, so that a wrong question fails the expectation below
    // instead of leaving the test waiting in a modal dialog.
    script.on<NewProjectDialog>(
        [&](NewProjectDialog& d) {
            asked = true;
            d.reject();
        },
        false);
    chooseNewProject();
    EXPECT_FALSE(asked);
}

} // namespace

} // namespace packages_test
