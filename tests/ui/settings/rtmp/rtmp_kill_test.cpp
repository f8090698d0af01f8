#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_fixture.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

using ServerInfo = core::media::rtmp::ServerInfo;

QString sqlite(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString settingsFile()
{
    return qEnvironmentVariable("VEZMORA_DATA_HOME") + QStringLiteral("/Vezmora/settings");
}

// Every stored value of the settings object that holds the text as its "name", as sqlite3 dumps them.
QStringList recordOf(QString const& name)
{
    QByteArray utf16;
    for (QChar const ch : name) {
        utf16.append(char(ch.unicode() >> 8));
        utf16.append(char(ch.unicode() & 0xff));
    }
    QStringList const lines = sqlite({settingsFile(), QStringLiteral(".dump value")}).split(QLatin1Char('\n'));
    QString object;
    QRegularExpression const row(QStringLiteral("^INSERT INTO value VALUES\\(\\d+,(\\d+),'name',X'[0-9a-f]*%1'\\);$")
                                     .arg(QString::fromLatin1(utf16.toHex())));
    for (QString const& line : lines)
        if (auto const match = row.match(line); match.hasMatch())
            object = match.captured(1);
    QStringList record;
    if (object.isEmpty())
        return record;
    QRegularExpression const ofObject(QStringLiteral("^INSERT INTO value VALUES\\(\\d+,%1,").arg(object));
    for (QString const& line : lines)
        if (ofObject.match(line).hasMatch())
            record << line;
    return record;
}

// A suite name of its own: each suite belongs to one entry.
using RtmpKill = RtmpWidgets;

// The program ended with SIGKILL while a server's form holds typed changes: the stored server is whole and as it
// was, the settings file passes its integrity check, and the bit rate typed before (stored per keystroke) keeps
// its last value.
TEST_F(RtmpKill, AKillInTheMiddleOfAnEditKeepsTheOldRecord)
{
    ServerInfo server(QStringLiteral("u1"), QStringLiteral("Old name"), QStringLiteral("rtmp://old.example/app"),
                      QStringLiteral("old-key"), true, QStringLiteral("anna"), QStringLiteral("pw"));
    rtmp().setServers({server});
    QStringList const before = recordOf(QStringLiteral("Old name"));
    ASSERT_GE(before.size(), 7) << sqlite({settingsFile(), QStringLiteral(".dump value")}).toStdString();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(qEnvironmentVariable("VZ_RTMP_FORM_CHILD"), QStringList());
    ASSERT_TRUE(child.waitForStarted(10000));
    QString said;
    auto waitFor = [&](QString const& start) {
        return QTest::qWaitFor(
            [&] {
                said += QString::fromUtf8(child.readAllStandardOutput());
                return said.contains(start) || child.state() == QProcess::NotRunning;
            },
            40000);
    };
    ASSERT_TRUE(waitFor(QStringLiteral("editing Half typed")));
    ASSERT_TRUE(said.contains(QStringLiteral("bitrate 4321"))) << said.toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString() << " exit " << child.exitCode();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    EXPECT_EQ(sqlite({settingsFile(), QStringLiteral("PRAGMA integrity_check;")}).trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(recordOf(QStringLiteral("Old name")), before);
    EXPECT_TRUE(recordOf(QStringLiteral("Half typed")).isEmpty());
    // The rate as a stored unsigned number: QVariant type 3, not null, 4321.
    EXPECT_TRUE(sqlite({settingsFile(), QStringLiteral(".dump value")})
                    .contains(QStringLiteral("'video_bitrate',X'0000000300000010e1'")));
}

} // namespace rtmp_settings_test
