// The remote-control API from end to end: the program started on a profile whose settings turn the server on, and
// a Python client on python3-websockets driving it as any outside program would, until it asks the program to
// quit.

#include "tests/main/start_environment.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdlib>

namespace remote_control_test {

QString const kPhrase = QStringLiteral("a phrase of the test's own");

// The program's start environment, with the way to the tests' Python client.
QProcessEnvironment startEnvironment(QString const& home)
{
    QProcessEnvironment env = start_environment::startEnvironment(home, QStringLiteral("test.Vezmora.remote-control"));
    env.insert("VZ_TEST_SUPPORT", qEnvironmentVariable("VZ_TEST_SUPPORT"));
    return env;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Ends the program however the test ends.
struct Stopper
{
    QProcess& process;
    ~Stopper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

TEST(RemoteControl, AClientDrivesTheRunningProgramUntilItAsksItToQuit)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment const env = startEnvironment(home.path());
    quint16 const port = freePort();
    ASSERT_NE(port, 0);

    QProcess seeder;
    seeder.setProcessEnvironment(env);
    seeder.setProcessChannelMode(QProcess::MergedChannels);
    seeder.start(qEnvironmentVariable("VZ_SEEDER_BINARY"), QStringList{"--api", QString::number(port), kPhrase});
    ASSERT_TRUE(seeder.waitForFinished(30000));
    ASSERT_EQ(seeder.exitCode(), 0) << seeder.readAll().constData();

    QProcess program;
    Stopper stopper{program};
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(home.path() + "/vezmora.out");
    program.setStandardErrorFile(home.path() + "/vezmora.err");
    program.start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
    ASSERT_TRUE(program.waitForStarted());

    QString const stills = home.path() + "/stills";
    QDir().mkpath(stills);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start("/usr/bin/python3", {qEnvironmentVariable("VZ_SCENARIO"),
                                      QString::number(port), kPhrase, stills});
    ASSERT_TRUE(client.waitForStarted());
    bool const finished = client.waitForFinished(55000);
    if (!finished)
        client.kill();
    client.waitForFinished(5000);
    QString const said = QString::fromUtf8(client.readAll());
    ASSERT_TRUE(finished) << said.toStdString();
    ASSERT_EQ(client.exitCode(), 0) << said.toStdString();

    // The answer came first; the program then ends in its normal order.
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QRegularExpressionMatch const still = QRegularExpression("still: (\\S+)").match(said);
    ASSERT_TRUE(still.hasMatch()) << said.toStdString();
    QImage const picture(still.captured(1));
    ASSERT_FALSE(picture.isNull()) << still.captured(1).toStdString();
    test_support::keepPicture(picture, "remote_control_still");
    // The colour the client put into the live preset's layer ("Red" of the named colours), JPEG's error allowed.
    QRgb const middle = picture.pixel(picture.width() / 2, picture.height() / 2);
    EXPECT_NEAR(qRed(middle), 159, 12);
    EXPECT_NEAR(qGreen(middle), 12, 12);
    EXPECT_NEAR(qBlue(middle), 24, 12);
}

} // namespace remote_control_test
