// Project packages through the menus of the whole program, as a person uses them: one process of this program with
// a profile of its own composes scenes of pictures, a movie, a colour and a text, and saves them through the main
// menu's "Save Project As File", its file dialog filled by typed keys; a second process on a fresh profile opens
// the package through "Open File" the same way. From outside the test then compares each scene's frame and the
// scenes' part of the two settings stores as sqlite3 dumps them.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/core.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/text/text.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/program_start.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/application.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/dialogs/export_import/project_import_warning.h"
#include "ui/main/main_window.h"
#include "ui/main/window_header.h"
#include "ui/tools/presets/video_preset_header.h"
#include "ui/video/box.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

VZ_TEST_MAIN(whole_program)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace package_menus_test {

using ui::dialogs::export_import::ProjectExport;
using ui::dialogs::export_import::ProjectImportWarning;

QString const kSceneNames[] = {QStringLiteral("Pictures"), QStringLiteral("Movie"), QStringLiteral("Colour")};
constexpr int kSceneCount = int(std::size(kSceneNames));

// The scenes' IDs in slot order.
std::vector<int> sceneIds(core::facade::Scenes const& scenes)
{
    std::vector<int> ids;
    for (core::facade::SceneInfo const& scene : scenes.list())
        ids.push_back(scene.id);
    return ids;
}

// The folder the processes share: the media, the package and the frames they keep.
QString work()
{
    return qEnvironmentVariable("VZ_MENUS_WORK");
}

QString packagePath()
{
    return work() + QStringLiteral("/out/show.vzpro");
}

// The movie's scene, exported through its header in the scenes panel.
QString presetPath()
{
    return work() + QStringLiteral("/out/movie.vzbox");
}

// The pictures' scene, exported through its tile in the scene strip.
QString tilePresetPath()
{
    return work() + QStringLiteral("/out/pictures.vzbox");
}

QString findStore(QString const& dataHome)
{
    QDirIterator it(dataHome, {QStringLiteral("settings")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// --- Input through the X server ------------------------------------------------------------------------------

// A press of the first button at the middle of the widget's rectangle (in its own coordinates), as a person clicks.
bool clickAt(QWidget* widget, QRect const& rect)
{
    if (!widget)
        return false;
    QPoint const at = widget->mapToGlobal(rect.center());
    return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                     QStringLiteral("click"), QStringLiteral("1")});
}

bool click(QWidget* widget)
{
    return widget && clickAt(widget, widget->rect());
}

// The menu window open now, or null.
QMenu* openMenu()
{
    auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

QAction* entryOf(QMenu* menu, QString const& text)
{
    if (!menu)
        return nullptr;
    for (QAction* const action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

bool clickEntry(QString const& text)
{
    QMenu* const menu = openMenu();
    QAction* const entry = entryOf(menu, text);
    return entry && clickAt(menu, menu->actionGeometry(entry));
}

template <class Dialog> Dialog* shownDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

// The dialog once it has come in: the window's presenter gives it the focus when its fade-in has ended.
template <class Dialog> Dialog* settledDialog()
{
    Dialog* const dialog = shownDialog<Dialog>();
    QWidget* const focus = dialog ? dialog->window()->focusWidget() : nullptr;
    return focus && (focus == dialog || dialog->isAncestorOf(focus)) ? dialog : nullptr;
}

// The file dialog open now, among the windows: Qt's own, a window of its own without a parent.
QFileDialog* shownFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* const dialog = qobject_cast<QFileDialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

ui::controls::FlatButton* buttonWithText(QWidget& dialog, QString const& text)
{
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// The header row of the scene of that name in the scenes panel.
QWidget* sceneHeader(QString const& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const header = qobject_cast<ui::tools::presets::VideoPresetHeader*>(widget))
            if (auto* const field = header->findChild<ui::controls::LineEdit*>(QStringLiteral("presetName")))
                if (header->isVisible() && field->text() == name)
                    return header;
    return nullptr;
}

// The tile of the slot in the scene strip.
ui::video::Box* tile(int slot)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const box = qobject_cast<ui::video::Box*>(widget))
            if (box->isVisible() && box->index() == slot)
                return box;
    return nullptr;
}

QWidget* tileMenuButton(int slot)
{
    ui::video::Box* const box = tile(slot);
    QWidget* const button = box ? box->hoverButton(QStringLiteral("more")) : nullptr;
    return button && button->isVisible() ? button : nullptr;
}

QWidget* sceneMenuButton(QString const& name)
{
    QWidget* const header = sceneHeader(name);
    QWidget* const button = header ? header->findChild<QWidget*>(QStringLiteral("presetMenu")) : nullptr;
    return button && button->isVisible() ? button : nullptr;
}

// Types the path into the file dialog as a person does: the way from the folder it shows to the file's folder
// first, then the name, each over whatever the name field holds (a save dialog proposes a name, selected or not)
// and ended with Return. Typed relative to the folder shown, so that the dialog's completer lists no folder on the
// way.
void typePath(QFileDialog& dialog, QString const& path)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPointer<QFileDialog> const shown(&dialog);
    auto const typeOver = [&](QString const& text) {
        // The first key after the dialog appears can reach the window before its name field has the focus: the
        // field takes the keys once the window is the focus window and the field its focus widget.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                return shown && QGuiApplication::focusWindow() == shown->windowHandle() &&
                       qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr &&
                       shown->isAncestorOf(QApplication::focusWidget());
            },
            10000));
        EXPECT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        EXPECT_TRUE(
            test_support::runXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}));
        EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
    };
    QString const folder = QFileInfo(path).absolutePath();
    QString const way = QDir(dialog.directory()).relativeFilePath(folder);
    std::fprintf(stderr, "file dialog: %s, from %s\n", qPrintable(path), qPrintable(dialog.directory().path()));
    QObject::connect(&dialog, &QDialog::finished, [shown](int result) {
        std::fprintf(stderr, "file dialog: %s with %s\n", result == QDialog::Accepted ? "accepted" : "rejected",
                     shown ? qPrintable(shown->selectedFiles().join(QStringLiteral(", "))) : "");
    });
    if (!way.isEmpty() && way != QLatin1String(".")) {
        typeOver(way + QLatin1Char('/'));
        // Return on a folder's path opens the folder; the dialog stays.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return shown && QDir(shown->directory()).absolutePath() == QDir(folder).absolutePath(); }, 10000));
    }
    if (shown)
        typeOver(QFileInfo(path).fileName());
}

// What a person does, step by step: each step runs once its condition holds, from a timer of its own that polls in
// whatever event loop runs (a menu's or a dialog's modal wait included), so that a step that opens a window never
// holds up the steps that answer it.
class Script
{
public:
    struct Step
    {
        char const* what;
        std::function<bool()> ready;
        std::function<void()> run;
    };

    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~Script() { m_timer.stop(); }

    bool done() const { return m_next >= m_steps.size(); }
    char const* waitingFor() const { return done() ? "nothing" : m_steps[m_next].what; }

private:
    void poll()
    {
        if (done() || !m_steps[m_next].ready())
            return;
        std::fprintf(stderr, "step: %s\n", m_steps[m_next].what);
        QTimer::singleShot(0, m_steps[m_next].run);
        ++m_next;
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
};

// Answers every file dialog that shows, once each, with the typed path: a dialog opened while another step
// types is answered all the same.
class FileDialogAnswerer
{
public:
    explicit FileDialogAnswerer(QString path) : m_path(std::move(path))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QFileDialog* const dialog = shownFileDialog();
            if (!dialog || m_answered.contains(dialog))
                return;
            m_answered << dialog;
            QPointer<QFileDialog> const shown(dialog);
            QString const path = m_path;
            QTimer::singleShot(0, [shown, path] {
                if (shown)
                    typePath(*shown, path);
            });
        });
        m_timer.start();
    }
    int answered() const { return m_answered.size(); }

private:
    QString m_path;
    QList<QPointer<QFileDialog>> m_answered;
    QTimer m_timer;
};

// --- The program in a child ----------------------------------------------------------------------------------

class ProgramChild : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        build();
        // The start's own notices are answered; from here on the script answers the dialogs.
        answerer.answer = false;
        ASSERT_NE(application->window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(application->window()->windowWidget()));
    }

    void TearDown() override
    {
        // The scenes stored as the program stores them, for the comparison from outside.
        if (application && application->core())
            if (auto* const video = dynamic_cast<core::video::Core*>(engine()->videoCore()))
                EXPECT_TRUE(video->saveToSettings(true));
        AssemblyTest::TearDown();
    }

    core::facade::Facades* facades() const { return application->core(); }
    core::Core* engine() const { return facades()->engine(); }
    core::video::box::ICollection* collection() const { return engine()->videoCore()->boxCollection(); }

    // The main menu opened by a click on the logo at the header's left end, then the entry of its File menu.
    std::vector<Script::Step> fileMenuSteps(QString const& entry)
    {
        return {{"the window", [] { return true; },
                 [this] {
                     auto* const header = application->window()->windowWidget()->findChild<ui::main::WindowHeader*>();
                     ASSERT_NE(header, nullptr);
                     // The logo button takes the header's first 44 by 40 units.
                     EXPECT_TRUE(clickAt(header, QRect(0, 0, 44, 40)));
                 }},
                {"the main menu", [] { return entryOf(openMenu(), QStringLiteral("File")) != nullptr; },
                 [] { EXPECT_TRUE(clickEntry(QStringLiteral("File"))); }},
                {"the File menu", [entry] { return entryOf(openMenu(), entry) != nullptr; },
                 [entry] { EXPECT_TRUE(clickEntry(entry)); }}};
    }

    // The pointer over the scene's header, whose menu button shows then, a click on it, then the menu's entry.
    static std::vector<Script::Step> sceneMenuSteps(QString const& scene, QString const& entry)
    {
        return {{"the scene's header", [scene] { return sceneHeader(scene) != nullptr; },
                 [scene] {
                     QWidget* const header = sceneHeader(scene);
                     QPoint const at = header->mapToGlobal(header->rect().center());
                     EXPECT_TRUE(test_support::runXdotool(
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
                 }},
                {"the header's menu button", [scene] { return sceneMenuButton(scene) != nullptr; },
                 [scene] { EXPECT_TRUE(click(sceneMenuButton(scene))); }},
                {"the scene's menu", [entry] { return entryOf(openMenu(), entry) != nullptr; },
                 [entry] { EXPECT_TRUE(clickEntry(entry)); }}};
    }

    // The same through the tile of the slot in the scene strip: the pointer over it shows its menu button.
    static std::vector<Script::Step> tileMenuSteps(int slot, QString const& entry)
    {
        return {{"the scene's tile", [slot] { return tile(slot) != nullptr; },
                 [slot] {
                     ui::video::Box* const box = tile(slot);
                     QPoint const at = box->mapToGlobal(box->rect().center());
                     EXPECT_TRUE(test_support::runXdotool(
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
                 }},
                {"the tile's menu button", [slot] { return tileMenuButton(slot) != nullptr; },
                 [slot] { EXPECT_TRUE(click(tileMenuButton(slot))); }},
                {"the tile's menu", [entry] { return entryOf(openMenu(), entry) != nullptr; },
                 [entry] { EXPECT_TRUE(clickEntry(entry)); }}};
    }

    // The export dialog's target chosen through its browse button and a typed file dialog, then its Save.
    static void appendExportSteps(std::vector<Script::Step>& steps, QString const& path)
    {
        steps.push_back({"the export dialog", [] { return settledDialog<ProjectExport>() != nullptr; },
                         [] {
                             ProjectExport* const dialog = shownDialog<ProjectExport>();
                             // The browse button stands right of the target's field, in its row.
                             auto* const target = dialog->findChildren<ui::controls::LineEdit*>().front();
                             QRect const field(target->mapTo(dialog, QPoint(0, 0)), target->size());
                             ui::controls::FlatButton* browse = nullptr;
                             for (auto* const button : dialog->findChildren<ui::controls::FlatButton*>()) {
                                 QRect const place(button->mapTo(dialog, QPoint(0, 0)), button->size());
                                 if (button->isVisible() && place.left() >= field.right() &&
                                     place.contains(place.center().x(), field.center().y()))
                                     browse = button;
                             }
                             ASSERT_NE(browse, nullptr);
                             EXPECT_TRUE(click(browse));
                         }});
        steps.push_back({"the chosen target",
                         [path] {
                             ProjectExport* const dialog = shownDialog<ProjectExport>();
                             return !shownFileDialog() && dialog &&
                                    QDir::fromNativeSeparators(
                                        dialog->findChildren<ui::controls::LineEdit*>().front()->text()) ==
                                        QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName();
                         },
                         [] {
                             ProjectExport* const dialog = shownDialog<ProjectExport>();
                             EXPECT_TRUE(click(buttonWithText(*dialog, QStringLiteral("Save"))));
                         }});
    }

    // Runs the steps until all have run and `finished` holds; false when that does not come within the time.
    bool play(std::vector<Script::Step> steps, std::function<bool()> const& finished, int timeoutMs = 40000)
    {
        Script script(std::move(steps));
        // A step stuck inside a menu's or a dialog's modal wait holds up the wait below: past the time the windows
        // are closed, one each turn, so that the waits return and the test reports the step it waited for.
        QElapsedTimer clock;
        clock.start();
        QTimer guard;
        guard.setInterval(200);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (clock.elapsed() < timeoutMs)
                return;
            if (QWidget* const popup = QApplication::activePopupWidget())
                popup->close();
            else if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            else if (auto* const own = qobject_cast<ui::common::DialogWidget*>(QApplication::activeModalWidget()))
                own->reject();
            else if (auto* const shown = shownDialog<ui::common::DialogWidget>())
                // A dialog over the window's content waits in an event loop of its own, no modal window.
                shown->reject();
        });
        guard.start();
        bool const ended =
            test_support::eventuallyRunningEvents([&] { return script.done() && finished(); }, timeoutMs);
        EXPECT_TRUE(ended) << "waiting for " << script.waitingFor();
        return ended;
    }

    // The live frame once the scene has settled: its sources load in the background, so snapshots are taken until
    // three in a row agree.
    QImage settledFrame()
    {
        QImage previous;
        int agreeing = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            QTest::qWait(200);
            QImage const frame = engine()->videoCore()->takeSnapshot().convertToFormat(QImage::Format_RGB32);
            if (frame.isNull())
                continue;
            agreeing = frame == previous ? agreeing + 1 : 0;
            if (agreeing == 3)
                return frame;
            previous = frame;
        }
        ADD_FAILURE() << "the scene did not settle";
        return previous;
    }

    // Each scene cut to live in turn, its settled frame kept as <prefix>_scene_<n>.png.
    void keepFrames(QString const& prefix)
    {
        core::facade::Scenes& scenes = facades()->scenes();
        for (int slot = 0; slot < kSceneCount; ++slot) {
            std::vector<int> const ids = sceneIds(scenes);
            ASSERT_LT(slot, int(ids.size()));
            int const id = ids[slot];
            ASSERT_TRUE(scenes.cutTo(id));
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return scenes.liveID() == id; }, 10000));
            QImage const frame = settledFrame();
            ASSERT_FALSE(frame.isNull());
            QString const name = QStringLiteral("%1_scene_%2").arg(prefix).arg(slot);
            ASSERT_TRUE(frame.save(work() + "/out/" + name + ".png"));
            test_support::keepPicture(frame, name);
        }
    }
};

using Child = ProgramChild;

void addLayer(core::video::box::IBox* box, QSharedPointer<core::video::source::info::Info> const& source,
              QRectF const& place)
{
    // A new scene's first layer is empty: it takes the first source.
    auto layer = box->layers().isEmpty() ? core::video::box::IBox::LayerPtr() : box->layers().front();
    if (!layer || !layer->player()->playlist()->orderedIdentifiers().empty())
        layer = box->createLayer();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->player()->playlist()->pushSource(source));
    layer->setGeometryIfAllowed(place);
    layer->player()->play();
}

void addText(core::video::box::IBox* box, QString const& text)
{
    using core::video::IObjectItem;
    auto* const item = static_cast<core::video::TextObjectItem*>(box->createObjectItem(IObjectItem::Type::Text, true));
    ASSERT_NE(item, nullptr);
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(item));
    auto const overlay = item->textInterface();
    overlay->setText(text);
    overlay->setTextColor(Qt::white);
    overlay->setBackgroundColor(Qt::black);
    overlay->setRect(QRectF(0.05, 0.75, 0.6, 0.15));
    overlay->setEnabled(true);
}

// The composer: three scenes (two pictures and a text; the movie; a colour and a picture), saved through the menu.
TEST_F(Child, DISABLED_ComposeAndSaveThroughTheMenu)
{
    core::facade::Scenes& scenes = facades()->scenes();
    for (int slot = 0; int(scenes.list().size()) < kSceneCount; ++slot)
        if (scenes.idAt(slot) < 0)
            ASSERT_GE(scenes.add(slot), 0) << slot;
    while (int(scenes.list().size()) > kSceneCount)
        ASSERT_TRUE(scenes.remove(scenes.list().back().id));
    QString const media = work() + "/media";
    namespace src = core::video::source::info;
    for (int slot = 0; slot < kSceneCount; ++slot) {
        int const id = sceneIds(scenes).at(slot);
        ASSERT_TRUE(scenes.rename(id, kSceneNames[slot]));
        core::video::box::IBox* const box = collection()->boxByID(id);
        ASSERT_NE(box, nullptr);
        for (auto const& layer : box->layers())
            layer->player()->playlist()->clear();
        switch (slot) {
        case 0:
            addLayer(box, QSharedPointer<src::ImageInfo>::create(media + "/left.png"), QRectF(0.0, 0.0, 0.5, 0.5));
            addLayer(box, QSharedPointer<src::ImageInfo>::create(media + "/right.jpg"), QRectF(0.5, 0.4, 0.5, 0.5));
            addText(box, QStringLiteral("Round trip"));
            break;
        case 1:
            addLayer(box, QSharedPointer<src::MovieInfo>::create(media + "/still.mp4"), QRectF(0.1, 0.1, 0.8, 0.8));
            break;
        default:
            addLayer(box, QSharedPointer<src::BlankInfo>::create(QColor(30, 140, 200)), QRectF(0.0, 0.0, 1.0, 1.0));
            addLayer(box, QSharedPointer<src::ImageInfo>::create(media + "/left.png"), QRectF(0.6, 0.6, 0.3, 0.3));
            break;
        }
        if (HasFatalFailure())
            return;
    }
    keepFrames(QStringLiteral("a"));
    if (HasFatalFailure())
        return;

    QString const package = packagePath();
    std::vector<Script::Step> steps = fileMenuSteps(QStringLiteral("Save Project As File"));
    appendExportSteps(steps, package);
    auto answers = std::make_unique<FileDialogAnswerer>(package);
    ASSERT_TRUE(play(std::move(steps), [&] { return !shownDialog<ProjectExport>() && QFileInfo(package).size() > 0; }));

    // The movie's scene on its own, through its header's menu: the scenes panel shows the live scene.
    ASSERT_TRUE(scenes.cutTo(sceneIds(scenes).at(1)));
    QString const preset = presetPath();
    std::vector<Script::Step> presetSteps = sceneMenuSteps(kSceneNames[1], QStringLiteral("Export Preset"));
    appendExportSteps(presetSteps, preset);
    answers = std::make_unique<FileDialogAnswerer>(preset);
    ASSERT_TRUE(
        play(std::move(presetSteps), [&] { return !shownDialog<ProjectExport>() && QFileInfo(preset).size() > 0; }));

    // The pictures' scene through its tile's menu.
    QString const tilePreset = tilePresetPath();
    std::vector<Script::Step> tileSteps = tileMenuSteps(0, QStringLiteral("Export Preset"));
    appendExportSteps(tileSteps, tilePreset);
    answers = std::make_unique<FileDialogAnswerer>(tilePreset);
    ASSERT_TRUE(
        play(std::move(tileSteps), [&] { return !shownDialog<ProjectExport>() && QFileInfo(tilePreset).size() > 0; }));
}

// The importer, on a fresh profile: the package opened through the menu, the warning answered with its import.
TEST_F(Child, DISABLED_OpenThroughTheMenu)
{
    core::facade::Scenes& scenes = facades()->scenes();
    QString const package = packagePath();
    std::vector<Script::Step> steps = fileMenuSteps(QStringLiteral("Open File"));
    steps.push_back({"the import warning", [] { return settledDialog<ProjectImportWarning>() != nullptr; },
                     [] {
                         EXPECT_TRUE(click(buttonWithText(*shownDialog<ProjectImportWarning>(),
                                                          QStringLiteral("Import New Presets"))));
                     }});
    auto answers = std::make_unique<FileDialogAnswerer>(package);
    auto const imported = [&] {
        std::vector<core::facade::SceneInfo> const list = scenes.list();
        if (int(list.size()) != kSceneCount)
            return false;
        for (int slot = 0; slot < kSceneCount; ++slot)
            if (list[slot].name != kSceneNames[slot])
                return false;
        return true;
    };
    ASSERT_TRUE(play(std::move(steps), imported));
    answers.reset();
    keepFrames(QStringLiteral("b"));
    if (HasFatalFailure())
        return;
    // The store as the opened project left it, copied by sqlite3 before the preset changes it.
    auto* const video = dynamic_cast<core::video::Core*>(engine()->videoCore());
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->saveToSettings(true));
    QString const store = findStore(qEnvironmentVariable("VEZMORA_DATA_HOME"));
    ASSERT_FALSE(store.isEmpty());
    test_support::sqlite3Cli(store.toStdString(), (".backup '" + work() + "/out/b_project_store'").toStdString());

    // The movie's preset into the colour scene's slot, through that scene's header: the slot shows the movie's
    // scene then, and the scenes beside it stay.
    int const colourSlot = kSceneCount - 1;
    // The scenes panel shows the live scene's header.
    ASSERT_TRUE(scenes.cutTo(sceneIds(scenes).at(colourSlot)));
    std::vector<Script::Step> presetSteps = sceneMenuSteps(kSceneNames[colourSlot], QStringLiteral("Import Preset"));
    QString const preset = presetPath();
    answers = std::make_unique<FileDialogAnswerer>(preset);
    ASSERT_TRUE(play(std::move(presetSteps), [&] {
        std::vector<core::facade::SceneInfo> const list = scenes.list();
        return int(list.size()) == kSceneCount && list[colourSlot].name == kSceneNames[1];
    }));
    std::vector<core::facade::SceneInfo> const list = scenes.list();
    for (int slot = 0; slot < colourSlot; ++slot)
        EXPECT_EQ(list[slot].name, kSceneNames[slot]);
    int const id = list[colourSlot].id;
    ASSERT_TRUE(scenes.cutTo(id));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return scenes.liveID() == id; }, 10000));
    QImage const frame = settledFrame();
    ASSERT_TRUE(frame.save(work() + "/out/b_preset.png"));

    // The pictures' preset into the movie scene's slot, through that slot's tile in the strip.
    int const movieSlot = 1;
    std::vector<Script::Step> tileSteps = tileMenuSteps(movieSlot, QStringLiteral("Import Preset"));
    answers = std::make_unique<FileDialogAnswerer>(tilePresetPath());
    ASSERT_TRUE(play(std::move(tileSteps), [&] {
        std::vector<core::facade::SceneInfo> const now = scenes.list();
        return int(now.size()) == kSceneCount && now[movieSlot].name == kSceneNames[0];
    }));
    std::vector<core::facade::SceneInfo> const after = scenes.list();
    EXPECT_EQ(after[0].name, kSceneNames[0]);
    EXPECT_EQ(after[colourSlot].name, kSceneNames[1]);
    int const tileId = after[movieSlot].id;
    ASSERT_TRUE(scenes.cutTo(tileId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return scenes.liveID() == tileId; }, 10000));
    QImage const tileFrame = settledFrame();
    ASSERT_TRUE(tileFrame.save(work() + "/out/b_tile_preset.png"));
}

// --- From outside --------------------------------------------------------------------------------------------

// Runs the child to its end and expects its one test passed; a child still running after the time is ended, and
// what it printed is shown either way the run failed.
void runToEnd(char const* name, test_support::ChildEnvironment const& environment, int timeoutMs)
{
    QProcess child;
    test_support::startChild(child, name, environment);
    bool const ended = child.waitForFinished(timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    QString const output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(ended) << name << " did not end within " << timeoutMs << " ms:\n" << output.toStdString();
    if (!ended)
        return;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

test_support::ChildEnvironment profile(QString const& home)
{
    for (QString const sub : {"data", "home", "config", "share", "cache", "state", "runtime", "tmp"})
        QDir().mkpath(home + "/" + sub);
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {{"VZ_MENUS_WORK", work()},
            {"VEZMORA_DATA_HOME", home + "/data"},
            {"HOME", home + "/home"},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/share"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"XDG_STATE_HOME", home + "/state"},
            {"XDG_RUNTIME_DIR", home + "/runtime"},
            {"TMPDIR", home + "/tmp"},
            // Qt's own file dialog, not a desktop's.
            {"QT_QPA_PLATFORMTHEME", ""},
            {"VZ_SYNTHETIC_CAMERA", "0"}};
}

void makeMedia(QString const& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 60));
    {
        QPainter painter(&picture);
        painter.fillRect(20, 20, 120, 60, QColor(230, 200, 20));
    }
    ASSERT_TRUE(picture.save(folder + "/left.png"));
    picture.fill(QColor(160, 40, 90));
    ASSERT_TRUE(picture.save(folder + "/right.jpg", "JPG", 95));
    // Every frame alike, so that the frame compared does not hang on where the movie stands.
    auto const movie = test_support::runCommand(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xC06020:size=320x240:rate=25:duration=3", "-vf",
         "drawbox=x=40:y=40:w=120:h=80:color=0x2040E0:t=fill", "-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p",
         (folder + "/still.mp4").toStdString()});
    ASSERT_EQ(movie.status, 0) << movie.output;
}

// The scenes' part of the settings store (every object below "video_boxes" with its values, by path of field names
// and item indices), the values as their QVariant: the rest of the store is the window's and the profile's own.
// The store's object ids are left out by the paths; the live and preview box numbers are such ids.
std::map<std::string, std::string> scenesTree(QString const& store)
{
    std::string const sql =
        "WITH RECURSIVE t(id, path) AS (SELECT 0, '' UNION ALL SELECT o.id, t.path || '/' || o.field_name || '[' || "
        "o.item_index || ']' FROM object o JOIN t ON o.parent_id = t.id WHERE o.id != 0) "
        "SELECT t.path, '', '' FROM t WHERE t.path LIKE '%video_boxes[%' UNION ALL "
        "SELECT t.path, v.name, hex(v.data) FROM t JOIN value v ON v.object_id = t.id WHERE t.path LIKE "
        "'%video_boxes[%';";
    std::string const dump = test_support::sqlite3Cli(store.toStdString(), sql);
    std::map<std::string, std::string> tree;
    for (QString const& line : QString::fromStdString(dump).split('\n', Qt::SkipEmptyParts)) {
        QStringList const columns = line.split('|');
        if (columns.size() != 3)
            continue;
        QString text;
        if (!columns[2].isEmpty()) {
            QByteArray const bytes = QByteArray::fromHex(columns[2].toLatin1());
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_5_15);
            QVariant value;
            stream >> value;
            if (value.isValid())
                QDebug(&text).nospace() << value;
            else
                text = QStringLiteral("bytes ") + columns[2];
        }
        tree[(columns[0] + " " + columns[1]).toStdString()] = text.toStdString();
    }
    return tree;
}

// The largest difference of a colour channel over the two pictures; 256 for pictures of different sizes.
int largestDifference(QImage const& first, QImage const& second)
{
    QImage const a = first.convertToFormat(QImage::Format_RGB32);
    QImage const b = second.convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto const* lineA = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* lineB = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest =
                std::max({largest, std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                          std::abs(qGreen(lineA[x]) - qGreen(lineB[x])), std::abs(qBlue(lineA[x]) - qBlue(lineB[x]))});
    }
    return largest;
}

TEST(ProjectMenus, AProjectSavedThroughTheMenuOpensTheSameInAFreshProfile)
{
    test_support::TempFolder const folder;
    QString const root = QString::fromStdString(folder.str());
    qputenv("VZ_MENUS_WORK", (root + "/work").toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(work() + "/out"));
    makeMedia(work() + "/media");
    if (HasFatalFailure())
        return;

    runToEnd("ComposeAndSaveThroughTheMenu", profile(root + "/a"), 90000);
    if (HasFailure())
        return;
    ASSERT_TRUE(QFileInfo(packagePath()).isFile());
    auto const listing = test_support::runCommand({"unzip", "-tq", packagePath().toStdString()});
    EXPECT_EQ(listing.status, 0) << listing.output;

    runToEnd("OpenThroughTheMenu", profile(root + "/b"), 90000);
    if (HasFailure())
        return;

    for (int scene = 0; scene < kSceneCount; ++scene) {
        SCOPED_TRACE(kSceneNames[scene].toStdString());
        QImage const a(QStringLiteral("%1/out/a_scene_%2.png").arg(work()).arg(scene));
        QImage const b(QStringLiteral("%1/out/b_scene_%2.png").arg(work()).arg(scene));
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        EXPECT_LE(largestDifference(a, b), 1);
    }

    // The preset imported into the colour scene's slot shows the movie's scene as the composer had it.
    {
        QImage const a(QStringLiteral("%1/out/a_scene_1.png").arg(work()));
        QImage const b(QStringLiteral("%1/out/b_preset.png").arg(work()));
        ASSERT_FALSE(b.isNull());
        EXPECT_LE(largestDifference(a, b), 1) << "the imported preset";
        QImage const pictures(QStringLiteral("%1/out/a_scene_0.png").arg(work()));
        QImage const tile(QStringLiteral("%1/out/b_tile_preset.png").arg(work()));
        ASSERT_FALSE(tile.isNull());
        EXPECT_LE(largestDifference(pictures, tile), 1) << "the preset imported through the tile";
    }

    QString const storeA = findStore(root + "/a/data");
    QString const storeB = work() + "/out/b_project_store";
    ASSERT_FALSE(storeA.isEmpty());
    ASSERT_FALSE(storeB.isEmpty());
    auto const treeA = scenesTree(storeA);
    auto const treeB = scenesTree(storeB);
    // The dumps hold what is compared: each scene's layers with their playlists and the text.
    auto const holds = [&](std::string const& part) {
        return std::any_of(treeA.begin(), treeA.end(),
                           [&](auto const& item) { return item.first.find(part) != std::string::npos; });
    };
    for (std::string const part : {"video_boxes[0]/pip[0]/layers[1]/player[0]/playlist_object[0]/source_info_array[0]",
                                   "video_boxes[1]/pip[0]/layers[0]/player[0]/playlist_object[0]/source_info_array[0]",
                                   "video_boxes[2]/pip[0]/layers[1]", "video_boxes[0]/objects[0]/objects_array[0]"})
        EXPECT_TRUE(holds(part)) << part;
    std::string differences;
    for (auto const& [key, value] : treeA) {
        auto const other = treeB.find(key);
        if (other == treeB.end())
            differences += "only A: " + key + " = " + value + "\n";
        else if (other->second != value)
            differences += "differs: " + key + " = " + value + " / " + other->second + "\n";
    }
    for (auto const& [key, value] : treeB)
        if (!treeA.count(key))
            differences += "only B: " + key + " = " + value + "\n";
    EXPECT_TRUE(differences.empty()) << differences;
}

} // namespace package_menus_test
