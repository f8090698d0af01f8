// The program at rest, from the outside: a fresh profile on the test's own X server, a short movie looping in the live
// box, and an installation's shared data as a Windows installation would leave it. For 40 s (or VZ_LOG_REST_SECONDS)
// nothing is done; then the log holds no record more than twice (a condition that lasts is said when it starts and when
// it ends, not at every occurrence), names no Windows library, and the standard error stream, which is the user's,
// stays empty.

#include "tests/main/start_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace {

using start_environment::logText;
using start_environment::ProgramRun;
using start_environment::Screen;
using start_environment::startEnvironment;
using start_environment::waitForLog;

// 40 s under ctest, which keeps each test under a minute; VZ_LOG_REST_SECONDS gives a longer rest when the test is
// run by hand.
int restMs()
{
    int const seconds = qEnvironmentVariableIntValue("VZ_LOG_REST_SECONDS");
    return seconds > 0 ? seconds * 1000 : 40000;
}

bool writeFile(QString const& path, QByteArray const& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The records of the log with their time stamps (the first field) taken off, each with how often it came.
QMap<QByteArray, int> recordCounts(QByteArray const& log)
{
    QMap<QByteArray, int> counts;
    for (QByteArray const& line : log.split('\n')) {
        int const tab = line.indexOf('\t');
        if (tab >= 0)
            ++counts[line.mid(tab + 1)];
    }
    return counts;
}

TEST(LogAtRest, NoRecordRepeatsAndTheStandardErrorStaysEmptyWhileAMovieLoops)
{
    QString const program = qEnvironmentVariable("VZ_VEZMORA_BINARY");
    ASSERT_FALSE(program.isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString const data = home.path() + "/data";

    // A movie of 2 s with pictures and sound: it loops some twenty times in the rest.
    QString const movie = home.path() + "/loop.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                            "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                            "-c:a", "aac", "-shortest", movie});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();

    // The shared data of an installation for Windows: its marker and the YouTube source library beside it.
    QString const shared = home.path() + "/shared";
    QFile marker(qEnvironmentVariable("VZ_SHARED_MARKER"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly)) << marker.fileName().toStdString();
    ASSERT_TRUE(writeFile(shared + "/UserAppData/version.meta", marker.readAll()));
    ASSERT_TRUE(writeFile(shared + "/UserAppData/youtubesource.dll", "MZ library"));

    QProcessEnvironment env =
        startEnvironment(home.path(), QStringLiteral("test.Vezmora.log-at-rest"), Screen::TestDisplay);
    env.insert("VEZMORA_SHARED_HOME", shared);
    env.insert("VZ_SYNTHETIC_CAMERA", "0");
    {
        ProgramRun seeder(env, {"--movie", movie}, qEnvironmentVariable("VZ_SEEDER_BINARY"));
        ASSERT_TRUE(seeder.process.waitForFinished(30000)) << "the scene was not stored in time";
        ASSERT_EQ(seeder.process.exitCode(), 0) << seeder.process.readAllStandardError().constData();
    }

    ProgramRun vezmora(env, {}, program);
    bool const running = waitForLog(data, "The engine runs", 30000);
    ASSERT_TRUE(running) << vezmora.process.readAllStandardError().constData() << logText(data).constData();
    // At rest: the program is left alone; it must not end meanwhile.
    EXPECT_FALSE(vezmora.process.waitForFinished(restMs())) << "the program ended at rest";
    vezmora.process.terminate();
    ASSERT_TRUE(vezmora.process.waitForFinished(20000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(vezmora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vezmora.process.exitCode(), 0);

    QByteArray const errors = vezmora.process.readAllStandardError();
    EXPECT_TRUE(errors.isEmpty()) << "on the standard error stream:\n" << errors.left(4000).constData();

    QByteArray const log = logText(data);
    ASSERT_TRUE(log.contains("core::video::source::Movie::Movie()")) << "no movie played:\n" << log.constData();
    QMap<QByteArray, int> const counts = recordCounts(log);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_LE(it.value(), 2) << it.key().constData();
    int fontRecords = 0;
    for (QByteArray const& line : log.split('\n')) {
        EXPECT_FALSE(line.contains(".dll")) << line.constData();
        fontRecords += line.contains("\tregisterFonts\t") ? 1 : 0;
        // No web site is set: the push notifications and the web API are a service not set up, not a failure.
        if (line.contains("\tERROR\t"))
            EXPECT_FALSE(line.contains("PushNotification") || line.contains("web_api")) << line.constData();
    }
    // The fonts this build lacks are named in one record, not in one a face.
    EXPECT_LE(fontRecords, 1);
    // What is not of this platform is not copied into the user's data either.
    EXPECT_FALSE(QFile::exists(data + "/youtubesource.dll"));
}

} // namespace
