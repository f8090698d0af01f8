// The settings views of the real program, started as a process on the test's own X server with a private home, and
// used as a person uses them through the X server (tests/main/program_probe.h). What the program stored is read
// with the sqlite3 program.
//
// A kill -9 in the middle of an edit: with the IP camera editor open and typed into, and with an RTMP server's form
// open and typed into, the store holds nothing of the unsaved edit, the old record is whole, the encoder's video bit
// rate (stored per keystroke) keeps its last valid value, and every SQLite file passes its integrity check.

#include "tests/main/program_probe.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QVariant>

#include <ostream>

VZ_USE_TEST_MAIN(core_application);

namespace settings_window_test {

using namespace program_probe;

// The UTF-16 bytes of a text as a stored QVariant ends with them, in hexadecimal.
QString utf16Hex(QString const& text)
{
    QByteArray bytes;
    for (QChar const ch : text) {
        bytes.append(char(ch.unicode() >> 8));
        bytes.append(char(ch.unicode() & 0xff));
    }
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

// Every stored value of the settings objects that hold the text as their "name", one "name=hex" a row in order;
// empty when no object holds it.
QString recordNamed(QString const& file, QString const& name)
{
    return test_support::sqliteQuery(
        file, QStringLiteral("SELECT v.object_id || ':' || v.name || '=' || hex(v.data) FROM value v WHERE v.object_id "
                             "IN (SELECT object_id FROM value WHERE name = 'name' AND hex(data) LIKE '%%1') ORDER BY "
                             "v.object_id, v.name;")
                  .arg(utf16Hex(name)));
}

// How many stored values hold the text (as a stored QString does, in UTF-16).
int valuesHolding(QString const& file, QString const& text)
{
    return test_support::sqliteQuery(
               file, QStringLiteral("SELECT count(*) FROM value WHERE hex(data) LIKE '%%1%';").arg(utf16Hex(text)))
        .toInt();
}

// The video bit rates stored, as the QVariant of an unsigned number streams them, one a line in order.
QString storedVideoBitrates(QString const& file)
{
    return test_support::sqliteQuery(file,
                                     QStringLiteral("SELECT hex(data) FROM value WHERE name = 'video_bitrate' ORDER BY "
                                                    "object_id;"));
}

QString unsignedValueHex(uint value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << QVariant(value);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

void expectSoundFiles(QString const& folder)
{
    QStringList const files = test_support::sqliteFilesUnder(folder);
    EXPECT_FALSE(files.isEmpty());
    for (QString const& file : files)
        EXPECT_EQ(test_support::sqliteQuery(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"))
            << file.toStdString();
}

// Types the text into the field in the background, key by key, for as long as the test lets it; the test kills the
// program in the middle.
struct BackgroundTyping
{
    QProcess tool;
    explicit BackgroundTyping(QString const& text)
    {
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        tool.waitForStarted(5000);
    }
    ~BackgroundTyping()
    {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(5000);
        }
    }
};

class SettingsKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(program.seed(qEnvironmentVariable("VZ_RECORDS_SEEDER_BINARY")), 0);
        cameraBefore = recordNamed(program.settingsFile(), QStringLiteral("Porch"));
        serverBefore = recordNamed(program.settingsFile(), QStringLiteral("Old name"));
        ASSERT_GE(cameraBefore.count(QLatin1Char('\n')), 5) << cameraBefore.toStdString();
        ASSERT_GE(serverBefore.count(QLatin1Char('\n')), 5) << serverBefore.toStdString();
        ASSERT_TRUE(program.start()) << program.errors();
    }

    // After the kill: both old records as they were, nothing of the typed texts, sound files.
    void expectOldRecordsWhole(QStringList const& typed)
    {
        expectSoundFiles(program.home.path());
        QString const file = program.settingsFile();
        EXPECT_EQ(recordNamed(file, QStringLiteral("Porch")), cameraBefore);
        EXPECT_EQ(recordNamed(file, QStringLiteral("Old name")), serverBefore);
        for (QString const& text : typed)
            EXPECT_EQ(valuesHolding(file, text), 0) << text.toStdString() << " was stored";
    }

    Program program;
    QString cameraBefore;
    QString serverBefore;
};

// The stored camera's editor open, its address, buffering and transport changed and its name half retyped when
// the program is killed: the editor stores only on Done.
TEST_F(SettingsKill, AnOpenIpCameraEditorStoredNothingAndTheCameraIsWhole)
{
    ASSERT_TRUE(program.openView(9));
    std::optional<Shown> const row = program.waitFor(QStringLiteral("ipCameraPanel"));
    ASSERT_TRUE(row);
    // The row shows its edit button while the pointer is over it.
    ASSERT_TRUE(Program::pointAt(*row));
    ASSERT_TRUE(program.clickOn(QStringLiteral("panelEdit"), QStringLiteral("*"), QStringLiteral("ipCameraPanel")));
    ASSERT_TRUE(program.waitFor(QStringLiteral("cameraName")));
    ASSERT_EQ(program.fieldText(QStringLiteral("cameraName")), QStringLiteral("Porch"));

    ASSERT_TRUE(program.retype(QStringLiteral("cameraUrl"), QStringLiteral("rtsp://10.9.9.9/other")));
    ASSERT_TRUE(program.retype(QStringLiteral("cameraBuffering"), QStringLiteral("5")));
    ASSERT_TRUE(program.clickOn(QStringLiteral("useTcp")));
    ASSERT_TRUE(waitUntil([&] { return program.find(QStringLiteral("useTcp")).value(0).checked == 1; }, 5000));
    ASSERT_TRUE(program.retype(QStringLiteral("cameraName"), QStringLiteral("Garden")));
    {
        BackgroundTyping typing(QStringLiteral(" gate and the path behind the shed"));
        ASSERT_TRUE(waitUntil(
            [&] { return program.fieldText(QStringLiteral("cameraName")).startsWith(QStringLiteral("Garden gat")); },
            10000));
        ASSERT_TRUE(program.killHard());
    }
    expectOldRecordsWhole({QStringLiteral("rtsp://10.9.9.9/other"), QStringLiteral("Garden")});
}

// The encoder's video bit rate retyped (stored at each keystroke that makes a valid rate), then the stored server's
// form open with its fields retyped when the program is killed: the form stores only on Save.
// A suite of its own, so that its entry runs beside the camera's.
using RtmpFormKill = SettingsKill;

TEST_F(RtmpFormKill, AnOpenRtmpServerFormStoredNothingAndTheBitRateKeepsItsLastValidValue)
{
    ASSERT_TRUE(program.openView(8));
    // The field takes no key that would make a rate over the encoder's most (50000): the last 9 does nothing, and
    // the rate stays at the last valid one, 43219.
    ASSERT_TRUE(program.retype(QStringLiteral("videoBitrate"), QStringLiteral("432199"), QStringLiteral("43219")))
        << program.fieldText(QStringLiteral("videoBitrate")).toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return storedVideoBitrates(program.settingsFile()).contains(unsignedValueHex(43219)); }, 10000))
        << storedVideoBitrates(program.settingsFile()).toStdString();

    std::optional<Shown> const row = program.waitFor(QStringLiteral("serverRowName"));
    ASSERT_TRUE(row);
    ASSERT_TRUE(Program::pointAt(*row));
    ASSERT_TRUE(program.clickOn(QStringLiteral("serverRowEdit")));
    ASSERT_TRUE(program.waitFor(QStringLiteral("serverName"), QStringLiteral("*"), QStringLiteral("rtmpServerForm")));
    ASSERT_EQ(program.fieldText(QStringLiteral("serverName")), QStringLiteral("Old name"));
    ASSERT_TRUE(program.retype(QStringLiteral("serverUrl"), QStringLiteral("rtmp://other.example/live")))
        << program.fieldText(QStringLiteral("serverUrl")).toStdString();
    ASSERT_TRUE(program.retype(QStringLiteral("serverName"), QStringLiteral("Half")));
    {
        BackgroundTyping typing(QStringLiteral(" typed and never saved at all"));
        ASSERT_TRUE(waitUntil(
            [&] { return program.fieldText(QStringLiteral("serverName")).startsWith(QStringLiteral("Half typ")); },
            10000));
        ASSERT_TRUE(program.killHard());
    }
    expectOldRecordsWhole({QStringLiteral("rtmp://other.example/live"), QStringLiteral("Half")});
    QString const rates = storedVideoBitrates(program.settingsFile());
    EXPECT_TRUE(rates.contains(unsignedValueHex(43219))) << rates.toStdString();
    EXPECT_FALSE(rates.contains(unsignedValueHex(432199))) << rates.toStdString();
}

} // namespace settings_window_test
