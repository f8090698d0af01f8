// The streaming dialog of the real program, started as a process on the test's own X server (no window manager)
// with a private home, used as a person uses it through the X server (tests/main/program_probe.h): the live view's
// Stream button opens the dialog and it stays open; a custom RTMP server typed into its form streams to nginx on
// loopback from the server's row, and the row's button stops it again. What reached nginx is read with ffprobe.

#include "tests/main/program_probe.h"
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/pictures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace streaming_dialog_test {

using namespace program_probe;

QString const kTitleType = QStringLiteral("ui::controls::PlainText");
QString const kButtonType = QStringLiteral("ui::controls::FlatButton");

// The whole screen as the X server shows it, kept among the test's pictures for a person to look at.
void keepScreen(QString const& name)
{
    QString const folder = test_support::picturesFolder();
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                            folder + QStringLiteral("/main_streaming_dialog_") + name + ".png"});
    ASSERT_TRUE(import.waitForFinished(20000)) << name.toStdString();
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
}

class StreamingDialog : public ::testing::Test
{
protected:
    // The program's sound goes out on the clock of a sound server, as on a desktop: one of the test's own.
    void SetUp() override
    {
        sound = std::make_unique<test_support::PulseStack>(test_support::PulseStack::Server::PulseAudio);
        program.runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        ASSERT_TRUE(program.start()) << program.errors();
    }

    // The title of the streaming tab's header; empty while no dialog shows.
    QString dialogTitle()
    {
        QList<Shown> const titles = program.find(QStringLiteral("*"), kTitleType, QStringLiteral("tabHeader"));
        return titles.isEmpty() ? QString() : titles.first().text;
    }

    bool dialogShown() { return !program.find(QStringLiteral("rtmpServers")).isEmpty(); }

    // The stream button of the only custom server row.
    std::optional<Shown> customStreamButton()
    {
        QList<Shown> const found =
            program.find(QStringLiteral("streamButton"), kButtonType, QStringLiteral("customServerList"));
        return found.isEmpty() ? std::nullopt : std::optional<Shown>(found.first());
    }

    // What the custom row's stream button reads; empty while it is hidden.
    QString customButtonText()
    {
        std::optional<Shown> const button = customStreamButton();
        return button ? button->text : QString();
    }

    // The custom row's edit and delete buttons, as shown: both enabled, or both disabled.
    std::optional<bool> customButtonsEnabled()
    {
        QList<Shown> const edit =
            program.find(QStringLiteral("editButton"), QStringLiteral("*"), QStringLiteral("customServerList"));
        QList<Shown> const remove =
            program.find(QStringLiteral("deleteButton"), QStringLiteral("*"), QStringLiteral("customServerList"));
        if (edit.isEmpty() || remove.isEmpty() || edit.first().enabled != remove.first().enabled)
            return std::nullopt;
        return edit.first().enabled;
    }

    // Opens the dialog with a click on the live view's Stream button; true once its list page shows.
    bool openDialog()
    {
        return program.clickOn(QStringLiteral("liveStreamButton")) && program.waitFor(QStringLiteral("rtmpServers")) &&
               waitUntil([&] { return dialogTitle() == QStringLiteral("Configure & Start Stream"); }, 5000);
    }

    // Closes it with the header's close button (its one button without a text); true once it is gone.
    bool closeDialog()
    {
        for (Shown const& button : program.find(QStringLiteral("*"), kButtonType, QStringLiteral("tabHeader")))
            if (button.text.isEmpty())
                return Program::click(button) && waitUntil([&] { return !dialogShown(); }, 10000);
        return false;
    }

    // Whether a label shows the text anywhere on the screen (a tool tip's balloon is a window of its own).
    bool shownLabel(QString const& text)
    {
        for (Shown const& label : program.find(QStringLiteral("*"), kTitleType))
            if (label.text == text)
                return true;
        return false;
    }

    // The pointer on the dialog's title, over no row.
    bool pointAtTitle()
    {
        std::optional<Shown> const title =
            program.waitFor(QStringLiteral("*"), kTitleType, QStringLiteral("tabHeader"));
        return title && Program::pointAt(*title);
    }

    std::unique_ptr<test_support::PulseStack> sound;
    Program program;
};

// What nginx passes on to a player of the stream: the program's picture and sound.
void expectPictureAndSound(QString const& source)
{
    test_support::movie::MovieInfo const info = test_support::movie::probe(source);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, QStringLiteral("h264"));
    EXPECT_GT(info.video.width, 0);
    EXPECT_EQ(info.audio.codec, QStringLiteral("aac"));
    EXPECT_GT(info.audio.sampleRate, 0);
}

// The Stream button opens the dialog on its list page, and it stays up through the clicks and keys of a whole
// session: a custom server added through the form streams to nginx under the typed key from its row, with the
// program's picture and sound, while the row's edit and delete buttons are locked. Closing the dialog leaves the
// stream running, a new dialog shows it still counting, and its row's button stops it: nginx sees the publisher go.
// The unlocked row's edit and delete buttons then name themselves in a tool tip under the pointer.
TEST_F(StreamingDialog, ACustomServerTypedIntoTheDialogStreamsToNginxUntilItsRowStopsIt)
{
    test_support::NginxRtmpServer nginx;
    std::string const key = "typed-key-95";
    QString const url = QString::fromStdString(nginx.url("live"));
    QString const live = url + QStringLiteral("/") + QString::fromStdString(key);

    ASSERT_TRUE(openDialog()) << dialogTitle().toStdString();
    // Still there once the click's events are all delivered and the pointer moved on over the dialog.
    ASSERT_TRUE(pointAtTitle());
    std::optional<Shown> const action = program.waitFor(QStringLiteral("rtmpConnectAction"));
    ASSERT_TRUE(action);
    ASSERT_TRUE(program.waitFor(QStringLiteral("serviceList")));
    EXPECT_TRUE(dialogShown());
    keepScreen(QStringLiteral("open"));

    // The form in add mode, typed into key by key.
    ASSERT_TRUE(Program::click(*action));
    ASSERT_TRUE(program.waitFor(QStringLiteral("serverName"), QStringLiteral("*"), QStringLiteral("customServerForm")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitle() == QStringLiteral("Add Custom Server"); }, 5000))
        << dialogTitle().toStdString();
    ASSERT_TRUE(program.retype(QStringLiteral("serverName"), QStringLiteral("Loopback nginx")));
    ASSERT_TRUE(program.retype(QStringLiteral("serverUrl"), url))
        << program.fieldText(QStringLiteral("serverUrl")).toStdString();
    ASSERT_TRUE(program.retype(QStringLiteral("streamKey"), QString::fromStdString(key),
                               QString(int(key.size()), QLatin1Char('*'))))
        << program.fieldText(QStringLiteral("streamKey")).toStdString();
    ASSERT_EQ(program.find(QStringLiteral("rtmpConnectAction")).value(0).text, QStringLiteral("Add Server"));
    ASSERT_TRUE(program.clickOn(QStringLiteral("rtmpConnectAction")));

    // Back on the list, with the server's row.
    ASSERT_TRUE(waitUntil([&] { return dialogTitle() == QStringLiteral("Configure & Start Stream"); }, 5000))
        << dialogTitle().toStdString();
    std::optional<Shown> const name =
        program.waitFor(QStringLiteral("serviceName"), kTitleType, QStringLiteral("customServerList"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, QStringLiteral("Loopback nginx"));

    // The row's stream button shows under the pointer; a click starts the stream.
    ASSERT_TRUE(Program::pointAt(*name));
    ASSERT_TRUE(waitUntil([&] { return customButtonText() == QStringLiteral("Stream"); }, 5000))
        << customButtonText().toStdString();
    EXPECT_EQ(customButtonsEnabled(), std::optional<bool>(true));
    ASSERT_TRUE(Program::click(*customStreamButton()));
    ASSERT_TRUE(nginx.waitForLog("publish: name='" + key + "'", 20000)) << nginx.errorLog();

    // Live: the running time, counting on also with the pointer away from the row; edit and delete locked.
    ASSERT_TRUE(pointAtTitle());
    QRegularExpression const running(QStringLiteral("^00:00:(\\d\\d)$"));
    auto const seconds = [&] {
        QRegularExpressionMatch const match = running.match(customButtonText());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return seconds() >= 1; }, 15000)) << customButtonText().toStdString();
    int const first = seconds();
    ASSERT_TRUE(waitUntil([&] { return seconds() > first; }, 5000)) << customButtonText().toStdString();
    EXPECT_EQ(customButtonsEnabled(), std::optional<bool>(false));
    expectPictureAndSound(live);
    keepScreen(QStringLiteral("streaming"));

    // Closing the dialog stops nothing: a new one shows the stream still running.
    int const beforeClose = seconds();
    ASSERT_TRUE(closeDialog());
    ASSERT_TRUE(openDialog()) << dialogTitle().toStdString();
    ASSERT_TRUE(pointAtTitle());
    ASSERT_TRUE(waitUntil([&] { return seconds() > beforeClose; }, 10000)) << customButtonText().toStdString();
    EXPECT_EQ(customButtonsEnabled(), std::optional<bool>(false));
    int const beforeStop = seconds();

    // The row's button stops it; nginx sees the publisher go, the row reads "Stream" again, the dialog stays.
    std::optional<Shown> const stop = customStreamButton();
    ASSERT_TRUE(stop);
    ASSERT_TRUE(Program::click(*stop));
    ASSERT_TRUE(nginx.waitForPublisherGone(key, 20000)) << nginx.errorLog();
    ASSERT_TRUE(waitUntil([&] { return customButtonText() == QStringLiteral("Stream"); }, 10000))
        << customButtonText().toStdString();
    EXPECT_EQ(customButtonsEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(dialogShown());
    test_support::movie::MovieInfo const recorded =
        test_support::movie::probe(QString::fromStdString(nginx.recording(key).string()));
    ASSERT_TRUE(recorded.readable) << recorded.error.toStdString();
    EXPECT_TRUE(recorded.video.present);
    EXPECT_TRUE(recorded.audio.present);
    // One publisher all along, recorded whole: the dialog's closing did not interrupt the stream.
    EXPECT_GE(recorded.duration, beforeStop - 1.0);
    std::string const log = nginx.errorLog();
    std::string const published = "publish: name='" + key + "'";
    EXPECT_EQ(log.find(published), log.rfind(published)) << log;

    // The row's buttons tell what they do in the themed tool tip while the pointer is over them, one at a time.
    struct Hover
    {
        char const* button;
        QString tip;
        QString other;
    };
    for (Hover const& hover : {Hover{"editButton", QStringLiteral("Edit"), QStringLiteral("Delete")},
                               Hover{"deleteButton", QStringLiteral("Delete"), QStringLiteral("Edit")}}) {
        std::optional<Shown> const shown =
            program.waitFor(QString::fromLatin1(hover.button), QStringLiteral("*"), QStringLiteral("customServerList"));
        ASSERT_TRUE(shown) << hover.button;
        ASSERT_TRUE(Program::pointAt(*shown)) << hover.button;
        EXPECT_TRUE(waitUntil([&] { return shownLabel(hover.tip) && !shownLabel(hover.other); }, 5000)) << hover.button;
    }
    keepScreen(QStringLiteral("delete_tool_tip"));
    ASSERT_TRUE(pointAtTitle());
    EXPECT_TRUE(waitUntil([&] { return !shownLabel(QStringLiteral("Delete")); }, 5000));

    EXPECT_TRUE(closeDialog());
    program.stop();
}

} // namespace streaming_dialog_test
