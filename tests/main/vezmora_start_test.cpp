#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

QString binary()
{
    return qEnvironmentVariable("VZ_VEZMORA_BINARY");
}

// Runs the program with its data folder in a temporary folder and returns the log files it left.
QStringList runAndListLogs(QTemporaryDir const& home, int& exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEZMORA_DATA_HOME", home.path() + "/data");
    process.setProcessEnvironment(env);
    process.start(binary(), QStringList());
    EXPECT_TRUE(process.waitForFinished(20000)) << "vezmora did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    exitCode = process.exitCode();
    QDir logs(home.path() + "/data/Logs");
    QStringList files;
    for (QString const& name : logs.entryList(QDir::Files)) {
        files << logs.filePath(name);
    }
    return files;
}

} // namespace

TEST(VezmoraStart, StartsWritesItsLogAndEndsCleanly)
{
    ASSERT_FALSE(binary().isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    int exitCode = -100;
    QStringList const files = runAndListLogs(home, exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_FALSE(files.isEmpty()) << "no log file written";

    QByteArray text;
    for (QString const& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        text += file.readAll();
    }
    EXPECT_TRUE(text.contains("started")) << text.constData();
    EXPECT_TRUE(text.contains("UI")) << "the UI thread's name is not in the log";
    EXPECT_TRUE(text.contains("ends with code 0")) << text.constData();
    // The one-time imports ran at the start: they keep their done-flag in the state database.
    EXPECT_TRUE(QFile::exists(home.path() + "/data/state_storage"));
}
