// The program's first start from the outside, under the test's own X server: with the synthetic camera its first
// scene holds the camera, live; without a camera the scene panel shows the empty-scene prompt. After the runs the
// settings file, read with sqlite3, holds the window's branch and the seven fonts pinned once, in order.

#include "tests/main/start_environment.h"
#include "tests/main/x_windows.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

VZ_USE_TEST_MAIN(core_application);

namespace first_start_test {

QString const kExtension = QStringLiteral("test.Vezmora.first_start");
QStringList const kPinnedFonts{QStringLiteral("Roboto"),       QStringLiteral("Roboto Condensed"),
                               QStringLiteral("Poppins"),      QStringLiteral("Bebas Neue"),
                               QStringLiteral("Cabin Sketch"), QStringLiteral("Coda"),
                               QStringLiteral("Sniglet")};

// A home of its own per test, on the test's display, with the synthetic camera switched on or off.
struct Home
{
    QTemporaryDir folder;

    QString data() const { return folder.path() + "/data"; }
    QString settingsFile() const { return data() + "/Vezmora/settings"; }

    QProcessEnvironment env(bool camera) const
    {
        QProcessEnvironment env =
            start_environment::startEnvironment(folder.path(), kExtension, start_environment::Screen::TestDisplay);
        env.insert("VZ_SYNTHETIC_CAMERA", camera ? "1" : "0");
        return env;
    }
};

// A run of the program, ended (killed if need be) when the test leaves it, also when the test fails.
struct ProgramRun
{
    QProcess process;

    explicit ProgramRun(QProcessEnvironment const& env)
    {
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
        process.waitForStarted();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // SIGTERM, as Ctrl+C or a session's end: the program stores its state and ends with 0.
    int terminate()
    {
        process.terminate();
        if (!process.waitForFinished(20000))
            return -1000;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
    }
    std::string err() { return QString::fromLocal8Bit(process.readAllStandardError()).toStdString(); }
};

// The program's shown window, once the engine runs and the window held its place; 0 when none came.
xcb_window_t shownWindow(x_windows::Connection& x, ProgramRun& run, QString const& data)
{
    if (!start_environment::waitForLog(data, "The engine runs", 30000))
        return 0;
    xcb_window_t window = 0;
    x_windows::waitUntil([&] { return (window = x.shownWindowOf(run.process.processId())) != 0; }, 30000);
    if (window == 0)
        return 0;
    QRect last;
    for (int i = 0; i < 100; ++i) {
        QThread::msleep(100);
        QRect const now = x_windows::windowInfo(window).geometry;
        if (i >= 5 && now == last)
            break;
        last = now;
    }
    // The scene panel follows the engine's first load through queued calls.
    QThread::msleep(1000);
    return window;
}

// The window's part of the screen as the X server shows it.
QImage windowPicture(x_windows::Connection& x, xcb_window_t window)
{
    QImage const screen = x.screenPicture();
    QRect const place = x_windows::windowInfo(window).geometry.intersected(screen.rect());
    return screen.copy(place);
}

// Pixels of the accent blue the prompt's "Quickstart Template" button is filled with; nothing else of the window
// shows that colour on a first start.
int accentPixels(QImage const& picture)
{
    int count = 0;
    QImage const image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb const p = line[x];
            if (qBlue(p) > 150 && qRed(p) < 80 && qBlue(p) - qGreen(p) > 60)
                ++count;
        }
    }
    return count;
}

// What the seeder's check reads from the stored scenes: 0 when the stored live box plays the synthetic camera. It
// runs without the synthetic camera, so that only a stored camera item can make it answer yes.
int storedLiveCamera(Home const& home, QString* said)
{
    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEZMORA_DATA_HOME", home.data());
    env.insert("VZ_SYNTHETIC_CAMERA", "0");
    env.insert("XDG_RUNTIME_DIR", home.folder.path() + "/runtime");
    check.setProcessEnvironment(env);
    check.start(qEnvironmentVariable("VZ_SEEDER_BINARY"), {"--check"});
    if (!check.waitForFinished(30000)) {
        check.kill();
        check.waitForFinished(5000);
        return -1000;
    }
    *said = QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
    return check.exitCode();
}

QString query(Home const& home, QString const& sql)
{
    return test_support::sqliteQuery(home.settingsFile(), sql);
}

// The pinned fonts as the settings file holds them: the serialised list of the "pinned_fonts" value, read as hex
// through sqlite3.
QStringList storedPinnedFonts(Home const& home, int* rows)
{
    QString const hex = query(home, "SELECT hex(data) FROM value WHERE name = 'pinned_fonts';");
    *rows = hex.isEmpty() ? 0 : int(hex.split('\n').size());
    QByteArray const bytes = QByteArray::fromHex(hex.split('\n').first().toLatin1());
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant value;
    stream >> value;
    return value.toStringList();
}

// The first scene holds the synthetic camera, live, and the panel shows the scene rather than the empty prompt; a
// second start keeps that one scene with its one camera and pins no font again.
TEST(FirstStart, WithTheSyntheticCameraTheFirstSceneShowsIt)
{
    Home home;
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "first start" : "second start");
        {
            ProgramRun run(home.env(true));
            xcb_window_t const window = shownWindow(x, run, home.data());
            ASSERT_NE(window, 0u) << run.err() << start_environment::logText(home.data()).constData();
            QImage const picture = windowPicture(x, window);
            ASSERT_FALSE(picture.isNull());
            test_support::keepPicture(picture, start == 1 ? QStringLiteral("first_start_with_a_scene")
                                                          : QStringLiteral("second_start_with_a_scene"));
            // Only the scenes page at the left, where the prompt would stand, below the header rows with the
            // accent-blue logo: the live picture shows the camera's blue bar. The camera's row has its accent
            // edge and lock, a few hundred pixels; the prompt's button alone is thousands.
            EXPECT_LT(accentPixels(picture.copy(0, 100, std::min(picture.width(), 300), picture.height() - 100)), 2000)
                << "the empty-scene prompt is shown over a scene with a camera";
            EXPECT_EQ(run.terminate(), 0);
        }
        QString said;
        EXPECT_EQ(storedLiveCamera(home, &said), 0) << said.toStdString();
        EXPECT_EQ(said, QStringLiteral("camera"));
        EXPECT_EQ(query(home, "SELECT count(*) FROM object WHERE field_name = 'video_boxes';"), QStringLiteral("1"))
            << "one scene box";

        EXPECT_EQ(query(home, "SELECT c.field_name FROM object u JOIN object w ON w.parent_id = u.id "
                              "JOIN object m ON m.parent_id = w.id JOIN object c ON c.parent_id = m.id "
                              "WHERE u.parent_id = 0 AND u.field_name = 'ui_root' AND "
                              "w.field_name = 'main_window' AND m.field_name = 'main_widget';"),
                  QStringLiteral("regular_content"));
        int rows = 0;
        EXPECT_EQ(storedPinnedFonts(home, &rows), kPinnedFonts);
        EXPECT_EQ(rows, 1);
    }
}

// Without a camera the first scene is empty and the panel offers the template and the source instead.
TEST(FirstStart, WithoutACameraTheEmptyScenePromptIsShown)
{
    Home home;
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    {
        ProgramRun run(home.env(false));
        xcb_window_t const window = shownWindow(x, run, home.data());
        ASSERT_NE(window, 0u) << run.err() << start_environment::logText(home.data()).constData();
        QImage const picture = windowPicture(x, window);
        ASSERT_FALSE(picture.isNull());
        test_support::keepPicture(picture, QStringLiteral("first_start_empty_scene_prompt"));
        // The "Quickstart Template" button alone is some 260 x 44 pixels of the accent colour.
        EXPECT_GT(accentPixels(picture), 5000) << "no empty-scene prompt";
        EXPECT_EQ(run.terminate(), 0);
    }
    QString said;
    EXPECT_EQ(storedLiveCamera(home, &said), 1) << said.toStdString();
    EXPECT_EQ(said, QStringLiteral("no camera"));
    int rows = 0;
    EXPECT_EQ(storedPinnedFonts(home, &rows), kPinnedFonts);
    EXPECT_EQ(rows, 1);
}

// A fresh profile on the build's shared data, as scripts/run starts the program: the built-in GIF effects are copied
// into the user's folder and fill the catalogue's GIFS pack (category 12) in the state database, read with sqlite3.
TEST(FirstStartEffects, TheBuiltInGifEffectsFillTheGifsPack)
{
    Home home;
    QProcessEnvironment env = home.env(false);
    env.insert("VEZMORA_SHARED_HOME", qEnvironmentVariable("VZ_SHARED_DATA"));
    ProgramRun run(env);
    ASSERT_TRUE(start_environment::waitForLog(home.data(), "The engine runs", 30000))
        << run.err() << start_environment::logText(home.data()).constData();
    QString const database = home.data() + "/state_storage";
    QString listed;
    x_windows::waitUntil(
        [&] {
            listed =
                test_support::sqliteQuery(database, "SELECT e.name FROM effect_info_table e JOIN effect_pack_table p "
                                                    "ON p.id = e.effect_pack_id WHERE p.category = 12 "
                                                    "ORDER BY e.name;");
            return listed.count('\n') >= 4;
        },
        20000);
    EXPECT_EQ(listed.toStdString(), "Confetti\nHearts\nSnow\nSparkles\nStars");
    EXPECT_EQ(test_support::sqliteQuery(database, "SELECT count(*) FROM effect_pack_table WHERE category = 12;")
                  .toStdString(),
              "1");
    EXPECT_TRUE(QFileInfo::exists(home.data() + "/effects/Effect Packs/gifs.vzep"));
    EXPECT_EQ(run.terminate(), 0);
}

// A fresh profile on the build's shared data: the shipped templates are copied into the user's templates folder, and
// the empty scene's "Quickstart Template" leads to a page that shows them (the orange rim of "Corner Card"'s card).
TEST(FirstStartTemplates, QuickstartTemplateShowsTheShippedTemplates)
{
    Home home;
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    QProcessEnvironment env = home.env(false);
    env.insert("VEZMORA_SHARED_HOME", qEnvironmentVariable("VZ_SHARED_DATA"));
    ProgramRun run(env);
    xcb_window_t const window = shownWindow(x, run, home.data());
    ASSERT_NE(window, 0u) << run.err() << start_environment::logText(home.data()).constData();
    for (char const* shipped : {"/Templates/Studio/Blue Stage.vzbox", "/Templates/Talk/Corner Card.vzbox"})
        EXPECT_TRUE(QFileInfo(home.data() + shipped).isFile()) << shipped;

    // The button is the widest patch of the accent colour in the left third of the window (the scene's frame lies
    // right of it, the header's icon and the hint are narrower): the rows there that hold more than 300 of its
    // pixels.
    QImage const prompt = windowPicture(x, window).convertToFormat(QImage::Format_RGB32);
    QRect button;
    for (int py = 0; py < prompt.height(); ++py) {
        QRect row;
        int count = 0;
        for (int px = 0; px < prompt.width() / 3; ++px) {
            QRgb const p = prompt.pixel(px, py);
            if (qBlue(p) > 150 && qRed(p) < 80 && qBlue(p) - qGreen(p) > 60) {
                row |= QRect(px, py, 1, 1);
                ++count;
            }
        }
        if (count > 300)
            button |= row;
    }
    ASSERT_TRUE(button.isValid()) << "no Quickstart Template button";
    QPoint const target = x_windows::windowInfo(window).geometry.topLeft() + button.center();
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(target.x()),
                                            QString::number(target.y()), "click", "1"}),
              0);
    auto const rimPixels = [](QImage const& picture) {
        int count = 0;
        QImage const image = picture.convertToFormat(QImage::Format_RGB32);
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                QRgb const p = image.pixel(px, py);
                if (qRed(p) > 200 && qGreen(p) > 100 && qGreen(p) < 180 && qBlue(p) < 120)
                    ++count;
            }
        return count;
    };
    QImage page;
    bool const shown = x_windows::waitUntil(
        [&] {
            page = windowPicture(x, window);
            return rimPixels(page) > 40;
        },
        20000);
    test_support::keepPicture(page, QStringLiteral("first_start_templates_page"));
    EXPECT_TRUE(shown) << "the templates page shows no shipped template";
    EXPECT_EQ(run.terminate(), 0);
}

} // namespace first_start_test
