#pragma once

// Shared by the audio, desktop-capture and remote-control settings tests: a look at what a group's store object
// holds, and further starts of the program in child processes.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace test_support {

// The store object a group is bound to, read and changed behind the group's back.
class StoredValues : public core::AppSettingsObject
{
public:
    explicit StoredValues(QString const& node) { initFromRoot(node); }

    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return false; }

    std::optional<QVariant> stored(QString const& key) const
    {
        bool found = false;
        QVariant const value = getValue(key, QVariant(), &found);
        if (!found)
            return std::nullopt;
        return value;
    }
};

// Runs the test Child.DISABLED_<name> of this program as a start of its own on the data folder dataHome; the
// child reports by its gtest result.
inline void runChild(char const* name, QString const& dataHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEZMORA_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=Child.DISABLED_%1").arg(QString::fromLatin1(name))});
    ASSERT_TRUE(process.waitForFinished(20000)) << name;
    QString const output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

// Puts a plain file where the settings file's folder belongs, so that the store cannot be opened and every write
// fails. Must run before anything in the process uses the store.
inline void makeSettingsStoreUnopenable()
{
    QFileInfo const settings(core::misc::settingsPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings.path()).path()));
    QFile blocker(settings.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
}

} // namespace test_support
