#pragma once

// Project and preset packages from the interface on a real engine root: the interface's application object with
// the engine handed to it, a main window host for the modal dialogs, and the export and import managers as the
// program's assembly makes them. What a user does in a dialog is queued before the dialog is shown and runs
// inside its modal wait. Media are made by ffmpeg and Qt in the test's own home folder.

#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "core/facade/sources.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/interface_engine.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/dialog_widget.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/dialogs/export_import/project_import_warning.h"
#include "ui/dialogs/export_import/replace_missing_resources.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace packages_test {

using dialog_test::waitFor;
using dialog_test::whileWaiting;
using ui::dialogs::export_import::ProjectExport;
using ui::dialogs::export_import::ProjectImportWarning;
using ui::dialogs::export_import::ReplaceMissingResources;

// The visible dialog of that type, wherever its host put it.
template <class Dialog> Dialog* shownDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

inline ui::controls::FlatButton* buttonWithText(QWidget& dialog, QString const& text)
{
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

inline ui::controls::CheckBox* checkBoxWithText(QWidget& dialog, QString const& text)
{
    for (auto* const box : dialog.findChildren<ui::controls::CheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// The cross of the dialogs without a header: the one flat button without a text.
inline ui::controls::FlatButton* textlessButton(QWidget& dialog)
{
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text().isEmpty())
            return button;
    return nullptr;
}

inline void click(ui::controls::BaseButton* button)
{
    ASSERT_NE(button, nullptr);
    emit button->clicked(Qt::NoModifier);
}

// Runs the program to its end; its standard output, or a failure of the test.
inline QString runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not run to its end";
        return QString();
    }
    return QString::fromUtf8(process.readAll());
}

// What the user does in the dialogs to come, step by step: each step runs once a dialog of its type is visible,
// from a timer that polls every few milliseconds in whatever event loop runs (the modal waits included), so that a
// step never holds up the dialog before it. A step may wait itself; the next step can run meanwhile, inside it.
// Steps still waiting when the script goes fail the test.
class DialogScript
{
public:
    DialogScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~DialogScript()
    {
        m_timer.stop();
        for (std::size_t k = m_next; k < m_steps.size(); ++k)
            if (m_steps[k].required)
                ADD_FAILURE() << "no " << m_steps[k].type << " was shown for a step";
    }
    DialogScript(DialogScript const&) = delete;
    DialogScript& operator=(DialogScript const&) = delete;

    // A step that is not required may stay unused: it answers a dialog that should not show.
    template <class Dialog> DialogScript& on(std::function<void(Dialog&)> step, bool required = true)
    {
        m_steps.push_back({Dialog::staticMetaObject.className(), required,
                           [] { return shownDialog<Dialog>() != nullptr; },
                           [step = std::move(step)] {
                               if (Dialog* const dialog = shownDialog<Dialog>())
                                   step(*dialog);
                               else
                                   ADD_FAILURE() << "the dialog went before its step";
                           }});
        return *this;
    }

    bool done() const { return m_next >= m_steps.size(); }

private:
    struct Step
    {
        char const* type;
        bool required;
        std::function<bool()> shown;
        std::function<void()> run;
    };

    // The step runs from a timer of its own: the polling timer is not fired again while its own handler runs, and
    // a step may wait for a dialog that the next step answers.
    void poll()
    {
        if (done() || !m_steps[m_next].shown())
            return;
        QTimer::singleShot(0, m_steps[m_next].run);
        ++m_next;
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
};

// A node of the interface's settings tree, read and written from outside the managers.
class StoredNode : public ui::common::AppSettingsObject
{
public:
    explicit StoredNode(QString const& name)
    {
        initFromRootTree({QStringLiteral("ui_root"), QStringLiteral("projects"), name});
    }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

class Packages : public test_support::SteppedAnimations, public test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        startInterface();
        host = ui::main::MainWindow::createDialogHost();
        host->windowWidget()->resize(900, 700);
        host->show();
        // The managers' stored values of an earlier test go: each test starts as a first run does.
        StoredNode(QStringLiteral("export_manager")).deleteValue(QStringLiteral("last_selected_export_dir"));
        StoredNode imports(QStringLiteral("import_manager"));
        imports.deleteValue(QStringLiteral("show_import_project_warning"));
        imports.deleteValue(QStringLiteral("last_selected_project_import_dir"));
        exporter = std::make_unique<ui::project::ExportManager>(core());
        importer = std::make_unique<ui::project::ImportManager>(core(), exporter.get());
        application->setProjectManagers(exporter.get(), importer.get());
        work = QDir::home().filePath(QStringLiteral("work"));
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        // The engine keeps its scenes in the store of the test's home: each test starts from an empty project.
        core()->projects().cleanProject();
    }

    void TearDown() override
    {
        // A dialog a failed test left open goes with its wait.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* const dialog = qobject_cast<ui::common::DialogWidget*>(widget))
                dialog->reject();
        application->setProjectManagers(nullptr, nullptr);
        importer.reset();
        exporter.reset();
        host.reset();
        stopInterface();
        SteppedAnimations::TearDown();
    }

    core::facade::Scenes& scenes() const { return core()->scenes(); }
    core::facade::Layers& layers() const { return core()->layers(); }

    // A picture of a colour at the path.
    static QString makeImage(QString const& path, QColor const& colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A short movie at the path, made by ffmpeg.
    static QString makeMovie(QString const& path)
    {
        runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc=size=64x48:rate=5", "-t", "1", "-pix_fmt", "yuv420p", path});
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        return path;
    }

    // A new layer of the scene showing the file, put there through the engine's playlist as a package import
    // would (no check of the file's content).
    void addFileLayer(int sceneId, QString const& file, bool movie)
    {
        core::video::box::IBox* const box = collection()->boxByID(sceneId);
        ASSERT_NE(box, nullptr);
        auto const layer = box->createLayer();
        ASSERT_TRUE(layer);
        QSharedPointer<core::video::source::info::Info> info;
        if (movie)
            info = QSharedPointer<core::video::source::info::MovieInfo>::create(file);
        else
            info = QSharedPointer<core::video::source::info::ImageInfo>::create(file);
        ASSERT_TRUE(layer->player()->playlist()->pushSource(info));
    }

    // The files the scene's layers show, layer by layer.
    QStringList filesOf(int sceneId) const
    {
        QStringList files;
        core::video::box::IBox* const box = collection()->boxByID(sceneId);
        if (!box)
            return files;
        for (auto const& layer : box->layers()) {
            auto const playlist = layer->player()->playlist();
            for (int const item : playlist->orderedIdentifiers()) {
                auto const source = playlist->item(item);
                if (auto const* image = qobject_cast<core::video::source::info::ImageInfo const*>(source.data()))
                    files << image->file();
                else if (auto const* movie = qobject_cast<core::video::source::info::MovieInfo const*>(source.data()))
                    files << movie->file();
            }
        }
        return files;
    }

    // The export dialog's target, as its browse button would set it.
    static void setTarget(ProjectExport& dialog, QString const& path)
    {
        dialog.findChildren<ui::controls::LineEdit*>().front()->setText(QDir::toNativeSeparators(path));
    }

    // A folder nothing can be written into, also for a test that runs as root: a path below a plain file.
    QString unwritableFolder() const
    {
        QString const file = QDir(work).filePath(QStringLiteral("plain-file"));
        QFile made(file);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return QDir(file).filePath(QStringLiteral("folder"));
    }

    // The scene in the first slot, made when missing.
    int firstScene() const { return sceneAt(0)->id(); }

    // The whole project exported through the dialog to the path with the kinds ticked, waited for.
    bool exportProjectTo(QString const& path, QStringList const& ticked = {})
    {
        bool succeeded = false;
        QMetaObject::Connection const heard =
            QObject::connect(exporter.get(), &ui::project::ExportManager::exported, [&](bool ok) { succeeded = ok; });
        DialogScript script;
        script.on<ProjectExport>([&, path, ticked](ProjectExport& dialog) {
            setTarget(dialog, path);
            for (QString const& kind : ticked)
                checkBoxWithText(dialog, kind)->setChecked(true);
            click(buttonWithText(dialog, QStringLiteral("Save")));
        });
        exporter->exportProject();
        QObject::disconnect(heard);
        return succeeded;
    }

    std::unique_ptr<ui::main::MainWindow> host;
    std::unique_ptr<ui::project::ExportManager> exporter;
    std::unique_ptr<ui::project::ImportManager> importer;
    QString work;
};

} // namespace packages_test
