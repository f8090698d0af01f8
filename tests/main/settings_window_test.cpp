// The settings views of the real program, started as a process on the test's own X server with a private home, and
// used as a person uses them: keys and clicks go through the X server (xdotool), at the places the widget probe
// (tests/main/widget_probe) reports for the widgets the program shows. What the program stored is read with the
// sqlite3 program.
//
// - A kill -9 in the middle of an edit: with the IP camera editor open and typed into, and with an RTMP server's
//   form open and typed into, the store holds nothing of the unsaved edit, the old record is whole, the encoder's
//   video bit rate (stored per keystroke) keeps its last valid value, and every SQLite file passes its integrity
//   check.

#include "tests/main/start_environment.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

VZ_USE_TEST_MAIN(core_application);

QT_BEGIN_NAMESPACE
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace settings_window_test {

QString const kExtension = QStringLiteral("com.vezmora.test.settingsWindow");

bool waitUntil(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// What xdotool did on the test's display; false when it failed.
bool xdotool(QStringList const& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// One shown widget as the probe reports it.
struct Shown
{
    QString type;
    QString name;
    QRect place;
    bool enabled = false;
    int checked = -1;
    QString window;
    QString text;
};

// The program on the test's display with the widget probe in it, ended (killed if need be) when the test leaves
// it, also when the test fails.
class Program
{
public:
    Program() { QDir().mkpath(data()); }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    QString data() const { return home.path() + QStringLiteral("/data"); }
    QString settingsFile() const { return data() + QStringLiteral("/Vezmora/settings"); }

    // Runs a seeder on the home's data folder; its exit code (-1 when it did not end).
    int seed(QString const& binary, QStringList const& arguments = {})
    {
        QProcess seeder;
        QProcessEnvironment env = environment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VZ_SYNTHETIC_CAMERA", "0");
        seeder.setProcessEnvironment(env);
        seeder.setProcessChannelMode(QProcess::ForwardedChannels);
        seeder.start(binary, arguments);
        if (!seeder.waitForFinished(60000)) {
            seeder.kill();
            seeder.waitForFinished(5000);
            return -1;
        }
        return seeder.exitStatus() == QProcess::NormalExit ? seeder.exitCode() : -1;
    }

    // Starts it and waits for its engine, the probe and its window, which gets the keyboard.
    bool start()
    {
        process.setProcessEnvironment(environment());
        process.setStandardOutputFile(home.path() + QStringLiteral("/out.log"));
        process.setStandardErrorFile(home.path() + QStringLiteral("/err.log"));
        process.start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
        if (!process.waitForStarted(10000) || !start_environment::waitForLog(data(), "The engine runs", 40000))
            return false;
        std::optional<Shown> const tab = waitFor(QStringLiteral("leftPanelTab_2"));
        return tab && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), tab->window});
    }

    qint64 pid() const { return process.processId(); }

    // Ends it with SIGKILL, as a power cut or the kernel's out-of-memory killer would; true once it is gone.
    bool killHard()
    {
        if (process.state() == QProcess::NotRunning || process.processId() <= 0)
            return false;
        ::kill(pid_t(process.processId()), SIGKILL);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
    }

    QStringList ask(QString const& request)
    {
        QLocalSocket socket;
        socket.connectToServer(probeSocket());
        if (!socket.waitForConnected(2000))
            return {};
        socket.write(request.toUtf8() + '\n');
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        while (!reply.endsWith("\n\n") && clock.elapsed() < 5000)
            if (socket.waitForReadyRead(200))
                reply += socket.readAll();
        reply.chop(1);
        return QString::fromUtf8(reply).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QList<Shown> find(QString const& name, QString const& type = QStringLiteral("*"),
                      QString const& under = QStringLiteral("*"))
    {
        QList<Shown> found;
        for (QString const& line :
             ask(QStringList{QStringLiteral("find"), name, type, under}.join(QLatin1Char('\t')))) {
            QStringList const fields = line.split(QLatin1Char('\t'));
            if (fields.size() < 7)
                continue;
            QStringList const place = fields[2].split(QLatin1Char(' '));
            found << Shown{
                fields[0],
                fields[1],
                QRect(place.value(0).toInt(), place.value(1).toInt(), place.value(2).toInt(), place.value(3).toInt()),
                fields[3] == QLatin1String("1"),
                fields[4].toInt(),
                fields[5],
                fields[6]};
        }
        return found;
    }

    // The first shown match once it has held its place for a few reads (the views slide in on animations).
    std::optional<Shown> waitFor(QString const& name, QString const& type = QStringLiteral("*"),
                                 QString const& under = QStringLiteral("*"), int timeoutMs = 15000)
    {
        std::optional<Shown> last;
        int still = 0;
        bool const found = waitUntil(
            [&] {
                QList<Shown> const now = find(name, type, under);
                if (now.isEmpty()) {
                    still = 0;
                    return false;
                }
                still = last && last->place == now.first().place ? still + 1 : 0;
                last = now.first();
                return still >= 3;
            },
            timeoutMs);
        return found ? last : std::nullopt;
    }

    static bool pointAt(Shown const& widget)
    {
        QPoint const centre = widget.place.center();
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                        QString::number(centre.y())});
    }

    // A click in the middle of the widget, the pointer moved there first, as the program's buttons act on a
    // release over them.
    static bool click(Shown const& widget)
    {
        return pointAt(widget) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    bool clickOn(QString const& name, QString const& type = QStringLiteral("*"),
                 QString const& under = QStringLiteral("*"))
    {
        std::optional<Shown> const widget = waitFor(name, type, under);
        return widget && click(*widget);
    }

    // What the field shows.
    QString fieldText(QString const& field)
    {
        QList<Shown> const found = find(field);
        return found.isEmpty() ? QStringLiteral("<no field>") : found.first().text;
    }

    // Clicks into the field, empties it and types the text key by key; true once the field shows what it should
    // then (the text, unless the field refuses some of the keys). Under Xvfb a key xdotool sends is now and then
    // never delivered (the first "a" of a run in the RTMP view: the program's X connection gets no press for it),
    // so a field that does not show the text is typed into once more.
    bool retype(QString const& field, QString const& text, std::optional<QString> const& shown = std::nullopt)
    {
        return typeOnce(field, text, shown) || typeOnce(field, text, shown);
    }

    bool typeOnce(QString const& field, QString const& text, std::optional<QString> const& shown)
    {
        if (!clickOn(field))
            return false;
        // Emptied from its end key by key: not every field selects all on Ctrl+A.
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("End")};
        for (int left = int(fieldText(field).size()); left > 0; --left)
            keys << QStringLiteral("BackSpace");
        return xdotool(keys) && waitUntil([&] { return fieldText(field).isEmpty(); }, 5000) &&
               xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}) &&
               waitUntil([&] { return fieldText(field) == shown.value_or(text); }, 3000);
    }

    // The settings page of the left panel at one of its views.
    bool openView(int view)
    {
        return clickOn(QStringLiteral("leftPanelTab_2")) && clickOn(QStringLiteral("settingsEntry_%1").arg(view));
    }

    std::string errors()
    {
        QFile file(home.path() + QStringLiteral("/err.log"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().right(3000).toStdString();
    }

    QTemporaryDir home;
    QProcess process;

private:
    QString probeSocket() const { return home.path() + QStringLiteral("/probe"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env =
            start_environment::startEnvironment(home.path(), kExtension, start_environment::Screen::TestDisplay);
        env.insert("VZ_SYNTHETIC_CAMERA", "0");
        env.insert("QT_PLUGIN_PATH", qEnvironmentVariable("VZ_WIDGET_PROBE_PLUGINS"));
        env.insert("QT_QPA_GENERIC_PLUGINS", QStringLiteral("vzwidgetprobe:") + probeSocket());
        return env;
    }
};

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
TEST_F(SettingsKill, AnOpenRtmpServerFormStoredNothingAndTheBitRateKeepsItsLastValidValue)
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
