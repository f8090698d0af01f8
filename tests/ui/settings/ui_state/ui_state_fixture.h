#pragma once

// The interface's stored state root as the program has it: the process-wide root made by ui::settings::uiSettings()
// on an interface application object that holds a real engine root's facades, its values read back by sqlite3 and,
// where they are QDataStream blobs, decoded by a Python script of struct calls alone.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/settings.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace ui_state_test {

// Reads and writes the values of one store object directly, as another program version or a damaged file would
// have left them.
class RawObject : public core::AppSettingsObject
{
public:
    explicit RawObject(int id) { setID(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

inline QString query(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

// The blob stored under the name in the object, as hex digits; empty when there is none.
inline QString storedHex(int objectId, QString const& name)
{
    return query(
        QStringLiteral("SELECT hex(data) FROM value WHERE object_id = %1 AND name = '%2';").arg(objectId).arg(name));
}

// What stored_values.py prints for the arguments; "<failed ...>" when it did not run or failed.
inline QString storedValuesScript(QStringList const& arguments)
{
    QProcess script;
    script.start(QStringLiteral("python3"),
                 QStringList{qEnvironmentVariable("VZ_SOURCE_DIR") +
                             QStringLiteral("/tests/ui/settings/ui_state/stored_values.py")} +
                     arguments);
    if (!script.waitForFinished(20000)) {
        script.kill();
        script.waitForFinished();
        return QStringLiteral("<failed: no end>");
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(script.readAllStandardError()));
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}

// The stored value as the script decodes it.
inline QString decodedValue(int objectId, QString const& name)
{
    QString const hex = storedHex(objectId, name);
    if (hex.isEmpty())
        return QStringLiteral("<none>");
    return storedValuesScript({QStringLiteral("decode"), hex});
}

// The children linked under the field of the object.
inline QString linkCount(int parentId, QString const& field)
{
    return query(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1 AND field_name = '%2';")
                     .arg(parentId)
                     .arg(field));
}

// An application object with the facades of an engine root of its own, as the program's assembly has them when it
// makes the root of the interface's stored state. Each suite runs on a store of its own.
class UiStateEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<test_support::FacadedRoot>();
        application->setCore(&root->facades);
    }

    void TearDown() override
    {
        ui::settings::deinitializeUISettings();
        application->setCore(nullptr);
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    core::facade::Facades& facades() const { return root->facades; }
    // The running root, made on first use.
    static ui::settings::Settings* state() { return ui::settings::uiSettings(); }
    // The end of a run in order and the start of the next: the root saved and deleted, the next one loaded on use.
    static void nextRun() { ui::settings::deinitializeUISettings(); }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::FacadedRoot> root;
};

} // namespace ui_state_test
