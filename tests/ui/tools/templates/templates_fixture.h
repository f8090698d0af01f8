#pragma once

// The templates page on a real engine root with the interface's application object, its import manager and a main
// window host for its dialogs. The templates are the ones the build made with the engine's own preset export (the
// shipped ones), copied into the test's data folder under the folders each test names.

#include "core/facade/facades.h"
#include "core/facade/projects.h"
#include "core/facade/scenes.h"
#include "core/facade/templates.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/interface_engine.h"
#include "ui/main/main_window.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"
#include "ui/tools/templates/templates_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace templates_test {

using ui::tools::templates::ITemplatesView;
using ui::tools::templates::TemplateInfo;
using ui::tools::templates::TemplatesGroup;
using ui::tools::templates::TemplatesGroupList;

// The shipped templates the build wrote.
inline QString shipped(QString const& relative)
{
    return qEnvironmentVariable("VZ_SHIPPED_TEMPLATES") + QLatin1Char('/') + relative;
}
inline QString const stage = QStringLiteral("Studio/Blue Stage.vzbox");
inline QString const card = QStringLiteral("Talk/Corner Card.vzbox");

inline QString templatesFolder()
{
    return core::misc::dataLocation() + QStringLiteral("/Templates");
}

// Copies a shipped template to the path under the templates folder.
inline QString placeTemplate(QString const& shippedName, QString const& relative)
{
    QString const target = templatesFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(shipped(shippedName), target)) << relative.toStdString();
    return target;
}

inline QString writeFile(QString const& relative, QByteArray const& content)
{
    QString const target = templatesFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
    file.write(content);
    return target;
}

inline QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline QStringList namesOf(TemplatesGroupList const& groups)
{
    QStringList names;
    for (TemplatesGroup const& group : groups)
        names.append(group.name);
    return names;
}

// What the presenter told the view, call by call.
class RecordingView : public ITemplatesView
{
public:
    void setState(TemplatesGroupList const& state) override
    {
        groups = state;
        calls.push_back("state");
    }
    void setKnownFilters(QStringList const& names) override
    {
        filters = names;
        calls.push_back("filters");
    }
    void setSelectedFilter(QString const& name) override
    {
        filter = name;
        calls.push_back("filter " + name.toStdString());
    }
    void setSelectedTemplate(TemplateInfo const& info) override
    {
        selected = info;
        calls.push_back(info.isNull() ? "select none" : "select " + info.name.toStdString());
    }
    void setApplyPanelVisible(bool visible) override
    {
        applyVisible = visible;
        calls.push_back(visible ? "apply shown" : "apply hidden");
    }

    // The template of that group at that place.
    TemplateInfo at(QString const& group, int index) const
    {
        for (TemplatesGroup const& shown : groups)
            if (shown.name == group && index < shown.templates.size())
                return shown.templates[index];
        ADD_FAILURE() << "no template " << index << " in " << group.toStdString();
        return {};
    }

    std::vector<std::string> calls;
    TemplatesGroupList groups;
    QStringList filters;
    QString filter;
    TemplateInfo selected;
    bool applyVisible = false;
};

class TemplatesFixture : public test_support::SteppedAnimations, public test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ASSERT_TRUE(QFileInfo(shipped(stage)).isFile()) << "the build made no templates";
        ASSERT_TRUE(QFileInfo(shipped(card)).isFile()) << "the build made no templates";
        QDir(templatesFolder()).removeRecursively();
        startInterface(Rendering::AsWhileShown);
        host = ui::main::MainWindow::createDialogHost();
        host->windowWidget()->resize(900, 700);
        host->show();
        exporter = std::make_unique<ui::project::ExportManager>(core());
        importer = std::make_unique<ui::project::ImportManager>(core(), exporter.get());
        application->setProjectManagers(exporter.get(), importer.get());
        core()->projects().cleanProject();
    }

    void TearDown() override
    {
        application->setProjectManagers(nullptr, nullptr);
        importer.reset();
        exporter.reset();
        host.reset();
        stopInterface();
        QDir(templatesFolder()).removeRecursively();
        SteppedAnimations::TearDown();
    }

    // Starts the engine's look for templates and waits for its end.
    void discover()
    {
        core()->templates().start();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return core()->templates().state() == core::facade::Templates::Ready; }, 30000));
        settle();
    }

    // Queued slots run, then the interface's animations reach their ends.
    void finishAnimations()
    {
        settle();
        stepAt(m_now + 2000);
        settle();
    }

    std::unique_ptr<ui::main::MainWindow> host;
    std::unique_ptr<ui::project::ExportManager> exporter;
    std::unique_ptr<ui::project::ImportManager> importer;
};

} // namespace templates_test
