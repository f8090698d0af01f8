// The program's window on a laptop's screen (1366 x 768 at 100 %) and on a HiDPI one (1920 x 1080 at 200 %, through
// QT_SCALE_FACTOR), each an X server of the test's own with openbox as its window manager: the whole window, its
// frame included, lies on the screen; each tab of the left panel is clicked where the screen shows it and brings its
// page; the scene's "Add Source" menu opens within the screen. The program built in the lite layout lies on both
// screens too, and so does the floating editing window each tool of its top bar opens. In both layouts a recording
// started with the record button, running and then paused, leaves the window on the screen. Both themes; pictures of
// each are kept.

#include "tests/main/start_environment.h"
#include "tests/main/x_windows.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace window_fit_test {

// A process of the test's, ended (killed if need be) when the test leaves it, also when the test fails.
struct Child
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    ~Child()
    {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
};

// What an X tool prints on the display; empty when it failed.
QString xTool(QString const& display, QString const& program, QStringList const& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return QString();
    }
    return tool.exitCode() == 0 ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
}

int xwininfoValue(QString const& text, QString const& label)
{
    QRegularExpressionMatch const match =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -100000;
}

// The rectangle xwininfo prints for its arguments (the root window, or a window with its frame).
QRect xwininfoRect(QString const& display, QStringList const& arguments)
{
    QString const text = xTool(display, QStringLiteral("xwininfo"), arguments);
    return QRect(xwininfoValue(text, QStringLiteral("Absolute upper-left X")),
                 xwininfoValue(text, QStringLiteral("Absolute upper-left Y")),
                 xwininfoValue(text, QStringLiteral("Width")), xwininfoValue(text, QStringLiteral("Height")));
}

// The window with the frame its window manager drew around it, by the extents the manager puts on it (left,
// right, top, bottom); the window alone when it has no frame.
QRect withFrame(QString const& display, xcb_window_t window, QRect const& inside)
{
    QString const text = xTool(display, QStringLiteral("xprop"),
                               {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(text);
    if (!match.hasMatch())
        return inside;
    return inside.adjusted(-match.captured(1).toInt(), -match.captured(3).toInt(), match.captured(2).toInt(),
                           match.captured(4).toInt());
}

using x_windows::waitUntil;

// An X server of the screen's size, with openbox managing its windows when it is installed. DISPLAY of this process
// names it while it lives, since the window helpers connect to DISPLAY.
struct Screen
{
    Child server;
    Child windowManager;
    QTemporaryDir folder;
    QString display;
    QByteArray previousDisplay = qgetenv("DISPLAY");
    bool managed = false;

    Screen(QSize const& size)
    {
        // Xvfb picks a free display number and writes it to the file, so that entries side by side never share one.
        QString const numberFile = folder.path() + "/display";
        server.process->setStandardOutputFile(numberFile);
        server.process->setStandardErrorFile(folder.path() + "/xvfb.log");
        server.process->start(QStringLiteral("Xvfb"),
                              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server.process->waitForStarted(10000))
            return;
        QString number;
        waitUntil(
            [&] {
                QFile file(numberFile);
                if (file.open(QIODevice::ReadOnly))
                    number = QString::fromLatin1(file.readAll()).trimmed();
                return !number.isEmpty() || server.process->state() == QProcess::NotRunning;
            },
            10000);
        if (number.isEmpty())
            return;
        display = QLatin1Char(':') + number;
        qputenv("DISPLAY", display.toLatin1());

        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("HOME", folder.path());
        env.insert("XDG_CONFIG_HOME", folder.path() + "/config");
        windowManager.process->setProcessEnvironment(env);
        windowManager.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager.process->setStandardOutputFile(QProcess::nullDevice());
        windowManager.process->start(QStringLiteral("openbox"), QStringList());
        // The window manager announces itself on the root window once it manages the screen.
        managed = windowManager.process->waitForStarted(10000) &&
                  waitUntil(
                      [&] {
                          return xTool(display, QStringLiteral("xprop"),
                                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                              .contains(QStringLiteral("window id"));
                      },
                      15000);
    }

    ~Screen()
    {
        if (previousDisplay.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", previousDisplay);
    }

    bool ok() const { return !display.isEmpty(); }
};

// The theme's path in the settings store, as a stored value holds it: a QVariant of the string, streamed.
QString themeValueHex(QString const& path)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << QVariant(path);
    return QString::fromLatin1(bytes.toHex());
}

bool isAccent(QRgb p)
{
    return qBlue(p) > 150 && qRed(p) < 80 && qBlue(p) - qGreen(p) > 60;
}

bool differs(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > by;
}

// The box of the accent blue the empty scene's "Quickstart Template" button is filled with, in the part of the
// picture; empty when the part shows none.
QRect accentBox(QImage const& picture, QRect const& part)
{
    QRect box;
    for (int y = std::max(0, part.top()); y <= std::min(part.bottom(), picture.height() - 1); ++y)
        for (int x = std::max(0, part.left()); x <= std::min(part.right(), picture.width() - 1); ++x)
            if (isAccent(picture.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box.width() * box.height() > 400 ? box : QRect();
}

// The widest solid disc of one colour in the picture: the record button's dot. A disc fills about pi/4 of its box
// and has no hole; the rings, the icons with a figure cut out of a disc and the noise of an empty preview do not
// pass. Empty when there is none.
QRect solidDisc(QImage const& picture)
{
    int const w = picture.width();
    int const h = picture.height();
    std::vector<unsigned char> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<QPoint> stack;
    QRect best;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0) * w + x0])
                continue;
            QRgb const colour = picture.pixel(x0, y0);
            QRect box(x0, y0, 1, 1);
            int count = 0;
            stack.assign(1, QPoint(x0, y0));
            seen[std::size_t(y0) * w + x0] = 1;
            while (!stack.empty()) {
                QPoint const p = stack.back();
                stack.pop_back();
                ++count;
                box = box.united(QRect(p, QSize(1, 1)));
                for (QPoint const next : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    if (next.x() < 0 || next.y() < 0 || next.x() >= w || next.y() >= h)
                        continue;
                    unsigned char& mark = seen[std::size_t(next.y()) * w + next.x()];
                    if (!mark && !differs(picture.pixel(next), colour, 40)) {
                        mark = 1;
                        stack.push_back(next);
                    }
                }
            }
            int const side = box.width();
            if (side < 12 || side > 120 || std::abs(box.height() - side) > std::max(2, side / 10) ||
                side <= best.width())
                continue;
            double const fill = double(count) / (double(side) * box.height());
            if (fill < 0.7 || fill > 0.86)
                continue;
            // No hole: every pixel well inside the circle has the disc's colour.
            QPointF const centre = QRectF(box).center();
            double const inner = side * 0.35;
            bool solid = true;
            for (int y = box.top(); y <= box.bottom() && solid; ++y)
                for (int x = box.left(); x <= box.right() && solid; ++x)
                    if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < inner)
                        solid = !differs(picture.pixel(x, y), colour, 40);
            if (solid)
                best = box;
        }
    return best;
}

// The box of the accent colour's pixels in the part of the picture; empty when there are hardly any.
QRect accentPixels(QImage const& picture, QRect const& part)
{
    QRect box;
    int count = 0;
    for (int y = std::max(0, part.top()); y <= std::min(part.bottom(), picture.height() - 1); ++y)
        for (int x = std::max(0, part.left()); x <= std::min(part.right(), picture.width() - 1); ++x)
            if (isAccent(picture.pixel(x, y))) {
                box = box.united(QRect(x, y, 1, 1));
                ++count;
            }
    return count >= 20 ? box : QRect();
}

// The accent pixels of the part in the run of columns nearest to its right edge: columns with accent pixels, with
// gaps of at most maxGap columns between them; null when there are fewer than 20 such pixels.
QRect nearestAccentRun(QImage const& picture, QRect const& part, int maxGap)
{
    QRect const clipped = part.intersected(picture.rect());
    auto const columnHasAccent = [&](int x) {
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            if (isAccent(picture.pixel(x, y)))
                return true;
        return false;
    };
    int right = clipped.right();
    while (right >= clipped.left() && !columnHasAccent(right))
        --right;
    if (right < clipped.left())
        return QRect();
    int left = right;
    for (int x = right - 1, gap = 0; x >= clipped.left() && gap <= maxGap; --x) {
        if (columnHasAccent(x)) {
            left = x;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return accentPixels(picture, QRect(QPoint(left, clipped.top()), QPoint(right, clipped.bottom())));
}

// The pixels of the recording mark's red dot in the picture.
int redPixels(QImage const& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const p = picture.pixel(x, y);
            count += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return count;
}

// The files a recording left under the folder, of some size.
int recordedFiles(QString const& folder)
{
    int count = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        count += files.fileInfo().size() > 0;
    }
    return count;
}

// The tab selector as the window shows it: the band below the header rows that is not the window's ground, its
// width up to the gap beside the tool bar, and the labels in it found as runs of text between wider gaps. The
// centres of the labels, in window coordinates; band is set to the selector's rectangle.
std::vector<QPoint> tabCentres(QImage const& window, QRect* band)
{
    std::vector<QPoint> centres;
    int const x0 = 3;
    QRgb const ground = window.pixel(x0, 1);
    int top = 1;
    while (top < window.height() && !differs(window.pixel(x0, top), ground, 30))
        ++top;
    if (top >= window.height() - 2)
        return centres;
    QRgb const tab = window.pixel(x0, top + 1);
    int bottom = top + 1;
    while (bottom < window.height() && !differs(window.pixel(x0, bottom), tab, 6))
        ++bottom;
    int right = x0;
    while (right < window.width() && !differs(window.pixel(right, top + 1), tab, 6))
        ++right;
    *band = QRect(0, top, right, bottom - top);
    int const height = bottom - top;
    int const gap = std::max(6, height / 3);
    int runStart = -1;
    int lastInk = -1000;
    for (int x = 0; x <= right; ++x) {
        bool ink = false;
        for (int y = top + height / 4; x < right && y < bottom - height / 4 && !ink; ++y)
            ink = differs(window.pixel(x, y), tab, 60);
        if (ink) {
            if (runStart < 0 || x - lastInk > gap) {
                if (runStart >= 0)
                    centres.push_back(QPoint((runStart + lastInk) / 2, top + height / 2));
                runStart = x;
            }
            lastInk = x;
        }
    }
    if (runStart >= 0)
        centres.push_back(QPoint((runStart + lastInk) / 2, top + height / 2));
    return centres;
}

// The process's shown windows anywhere in the tree (a window manager puts the program's windows into frames of its
// own, below the root), as xdotool finds them by their _NET_WM_PID.
std::vector<xcb_window_t> shownWindowsOf(QString const& display, qint64 pid)
{
    std::vector<xcb_window_t> found;
    QString const text = xTool(
        display, QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    for (QString const& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        found.push_back(xcb_window_t(line.trimmed().toULong()));
    return found;
}

// The largest of them: the main window, beside the little ones Qt keeps mapped; 0 while there is none.
xcb_window_t mainWindowOf(QString const& display, qint64 pid)
{
    xcb_window_t best = 0;
    int bestArea = 0;
    for (xcb_window_t const window : shownWindowsOf(display, pid)) {
        QRect const place = x_windows::windowInfo(window).geometry;
        if (place.width() * place.height() > bestArea) {
            best = window;
            bestArea = place.width() * place.height();
        }
    }
    return bestArea > 10000 ? best : 0;
}

// The window with its frame once its geometry has held still; inside is set to the window alone.
QRect settledFrame(QString const& display, xcb_window_t window, QRect* inside)
{
    QRect frame;
    QRect last;
    int still = 0;
    waitUntil(
        [&] {
            *inside = xwininfoRect(display, {QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16)});
            frame = withFrame(display, window, *inside);
            still = frame == last ? still + 1 : 0;
            last = frame;
            return still >= 5;
        },
        10000);
    return frame;
}

enum class Layout
{
    Regular,
    Lite,
};

struct ScreenCase
{
    char const* name;
    QSize size;
    char const* scale;
    Layout layout;
};

class WindowFit
{
public:
    WindowFit(ScreenCase const& screenCase) : c(screenCase) {}

    // Two starts on one home: the night theme of a first start, then the day theme put into the settings store.
    void run()
    {
        Screen screen(c.size);
        ASSERT_TRUE(screen.ok()) << "no X server of " << c.size.width() << "x" << c.size.height();
        if (!screen.managed)
            std::printf("openbox is not installed or did not start: the window is checked without a window manager, "
                        "so without a frame\n");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        for (char const* theme : {"night", "day"}) {
            SCOPED_TRACE(theme);
            if (QByteArray(theme) == "day") {
                test_support::sqlite3Cli(
                    (home.path() + "/data/Vezmora/settings").toStdString(),
                    QStringLiteral("INSERT OR REPLACE INTO value(object_id, name, data) SELECT id, 'theme_path_v3', "
                                   "X'%1' FROM object WHERE field_name = 'theme_settings';")
                        .arg(themeValueHex(QStringLiteral(":/themes/standard-day.json")))
                        .toStdString());
                // The first start left its window's geometry behind: the second is placed from it.
            }
            checkStart(screen, home.path(), QString::fromLatin1(c.name) + QLatin1Char('_') + theme);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

private:
    void checkStart(Screen& screen, QString const& home, QString const& tag)
    {
        QString const data = home + "/data";
        QProcessEnvironment env = start_environment::startEnvironment(home, QStringLiteral("test.Vezmora.window_fit"),
                                                                      start_environment::Screen::TestDisplay);
        env.insert("DISPLAY", screen.display);
        env.insert("VZ_SYNTHETIC_CAMERA", "0");
        env.insert("QT_SCALE_FACTOR", c.scale);
        // Each start records anew, without the file of the one before.
        QDir(home + "/Videos").removeRecursively();
        Child program;
        program.process->setProcessEnvironment(env);
        program.process->start(
            qEnvironmentVariable(c.layout == Layout::Lite ? "VZ_VEZMORA_LITE_BINARY" : "VZ_VEZMORA_BINARY"),
            QStringList());
        ASSERT_TRUE(program.process->waitForStarted());
        ASSERT_TRUE(start_environment::waitForLog(data, "The engine runs", 30000))
            << program.process->readAllStandardError().constData();

        x_windows::Connection x;
        ASSERT_TRUE(x.ok());
        qint64 const pid = program.process->processId();
        xcb_window_t window = 0;
        ASSERT_TRUE(waitUntil([&] { return (window = mainWindowOf(screen.display, pid)) != 0; }, 30000));
        // Placed once its frame came and its geometry held still; the scene's prompt follows the engine's load.
        QRect inside;
        QRect const frame = settledFrame(screen.display, window, &inside);
        QRect const root = xwininfoRect(screen.display, {QStringLiteral("-root")});
        if (screen.managed)
            EXPECT_GT(frame.height(), inside.height()) << "the window manager drew no frame";
        QImage screenPicture;
        // The regular prompt's accent button on the left panel, or the lite layout's marked first scene, once the
        // scene is shown.
        QRect const accentPart =
            c.layout == Layout::Lite ? inside : QRect(inside.left(), inside.top(), inside.width() / 3, inside.height());
        waitUntil(
            [&] {
                screenPicture = x.screenPicture();
                return !accentBox(screenPicture, accentPart.intersected(root)).isNull();
            },
            10000);
        test_support::keepPicture(screenPicture, QStringLiteral("window_fit_") + tag);
        expectOnScreen(root, frame, inside);
        if (::testing::Test::HasFailure())
            return;
        if (c.layout == Layout::Regular) {
            checkTabsAndSourceMenu(screen, x, pid, window, root, inside, tag);
            if (::testing::Test::HasFailure())
                return;
        }
        checkRecording(screen, x, window, root, inside, home, tag);
        if (c.layout == Layout::Lite && !::testing::Test::HasFailure())
            checkToolWindows(screen, x, pid, window, root, inside, tag);

        program.process->terminate();
        EXPECT_TRUE(program.process->waitForFinished(20000));
        EXPECT_EQ(program.process->exitCode(), 0);
    }

    static void expectOnScreen(QRect const& root, QRect const& frame, QRect const& inside)
    {
        EXPECT_TRUE(root.contains(frame))
            << "the window with its frame, " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << ", is not all on the screen " << root.width() << "x" << root.height();
        EXPECT_TRUE(frame.contains(inside));
        EXPECT_TRUE(root.contains(inside)) << "the window's inside " << inside.x() << "," << inside.y() << " "
                                           << inside.width() << "x" << inside.height() << " is not on the screen";
    }

    // The record button clicked where the screen shows it: the recording mark comes, the file grows, and the window
    // with the control in its recording state, then paused, still lies on the screen.
    void checkRecording(Screen& screen, x_windows::Connection& x, xcb_window_t window, QRect const& root,
                        QRect const& inside, QString const& home, QString const& tag)
    {
        QImage const before = x.screenPicture().copy(inside);
        QRect const disc = solidDisc(before);
        ASSERT_FALSE(disc.isNull()) << "the record button's dot was not found";
        // The recording mark shows in the bar of the record button; the sound sources' meters further down end in
        // red steps of their own.
        QRect const bar =
            QRect(inside.left(), inside.top() + disc.top() - disc.height(), inside.width(), 3 * disc.height())
                .intersected(root);
        ASSERT_LT(redPixels(x.screenPicture().copy(bar)), 10) << "red shows before any recording";
        auto click = [&](QPoint const& at) {
            xTool(screen.display, QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
        };
        QPoint const recordAt = inside.topLeft() + disc.center();
        click(recordAt);
        ASSERT_TRUE(waitUntil([&] { return redPixels(x.screenPicture().copy(bar)) > 20; }, 10000))
            << "the recording mark did not come after a click on the record button";
        EXPECT_TRUE(waitUntil([&] { return recordedFiles(home + "/Videos") > 0; }, 15000)) << "nothing was recorded";
        // The mouse away from the control, so that no tool tip covers it in the picture.
        xTool(screen.display, QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(root.center().x()), QString::number(root.bottom() - 2)});
        QRect recordingInside;
        QRect const recordingFrame = settledFrame(screen.display, window, &recordingInside);
        test_support::keepPicture(x.screenPicture(),
                                  QStringLiteral("window_fit_") + tag + QStringLiteral("_recording"));
        {
            SCOPED_TRACE("recording");
            expectOnScreen(root, recordingFrame, recordingInside);
            EXPECT_EQ(recordingInside.size(), inside.size()) << "the recording changed the window's size";
        }
        if (::testing::Test::HasFailure())
            return;

        // The stop button stands where the start button stood, the pause button with its two accent bars before it;
        // paused, the mark is a hollow dot, and no start button comes back (as it would after a stop).
        // Of the accent pixels left of the start button's place, the run nearest to it: the Stream button further
        // left is accent-coloured too, past the recording mark's dot.
        QRect const row(inside.left(), recordAt.y() - disc.height(), recordAt.x() - inside.left(), 2 * disc.height());
        QRect const bars = nearestAccentRun(x.screenPicture(), row.intersected(root), disc.width() / 2);
        ASSERT_FALSE(bars.isNull()) << "the pause button was not found";
        click(bars.center());
        QRect const startPlace(recordAt - QPoint(disc.width(), disc.height()), disc.size() * 2);
        EXPECT_TRUE(waitUntil(
            [&] {
                QImage const picture = x.screenPicture();
                return redPixels(picture.copy(bar)) < 10 && solidDisc(picture.copy(startPlace)).isNull();
            },
            10000))
            << "the recording did not pause";
        xTool(screen.display, QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(root.center().x()), QString::number(root.bottom() - 2)});
        QRect pausedInside;
        QRect const pausedFrame = settledFrame(screen.display, window, &pausedInside);
        test_support::keepPicture(x.screenPicture(), QStringLiteral("window_fit_") + tag + QStringLiteral("_paused"));
        SCOPED_TRACE("paused");
        expectOnScreen(root, pausedFrame, pausedInside);
        EXPECT_EQ(pausedInside.size(), inside.size()) << "the pause changed the window's size";
    }

    // Each tool of the lite layout's top bar that opens the floating editing window, clicked where the screen shows
    // it: the window lies on the screen, and its close button, found in its picture, closes it again (it covers the
    // bar's tools where the main window leaves no room beside it). The effects tool is left out: the lite layout
    // shows its panel elsewhere.
    void checkToolWindows(Screen& screen, x_windows::Connection& x, qint64 pid, xcb_window_t window, QRect const& root,
                          QRect const& inside, QString const& tag)
    {
        // Pixels per design point: Qt's X11 platform takes 96 DPI where the server names none (Xft.dpi), as here.
        double const point = std::atof(c.scale) * 96.0 / 72.0;
        auto px = [&](double points) { return int(std::lround(points * point)); };
        // The bar's tabs from its left end, in points: the main menu and the cursor 46 wide, the draw tab with its
        // menu arrow 56, then the effects, text, time, titles and virtual background tabs, 46 each.
        struct Tool
        {
            char const* name;
            double centre;
        };
        Tool const tools[] = {{"draw", 46 + 46 + 28},
                              {"text", 46 + 46 + 56 + 46 + 23},
                              {"time", 46 + 46 + 56 + 46 + 46 + 23},
                              {"titles", 46 + 46 + 56 + 46 + 46 + 46 + 23},
                              {"virtual_background", 46 + 46 + 56 + 46 + 46 + 46 + 46 + 23}};

        // The bar lies below the window's header rows: its top is where the selected cursor tab's accent fill
        // starts, looked for near the tab's left edge, clear of its icon.
        QImage const picture = x.screenPicture();
        int const column = inside.left() + px(46 + 4);
        int barTop = -1;
        int run = 0;
        for (int y = std::max(0, inside.top()); y <= std::min(inside.bottom(), picture.height() - 1) && barTop < 0;
             ++y) {
            run = isAccent(picture.pixel(column, y)) ? run + 1 : 0;
            if (run >= px(40))
                barTop = y - run + 1;
        }
        ASSERT_GE(barTop, 0) << "the top bar's selected cursor tab was not found";

        auto click = [&](QPoint const& at) {
            xTool(screen.display, QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
        };
        // The tool window: a window of the program's beside the main one, as wide as a panel (tool tips are
        // narrower).
        auto wideWindows = [&] {
            std::vector<xcb_window_t> wide;
            for (xcb_window_t const candidate : shownWindowsOf(screen.display, pid))
                if (candidate != window && x_windows::windowInfo(candidate).geometry.width() >= px(300))
                    wide.push_back(candidate);
            return wide;
        };
        // Of two, the taller: the background panel opens beside the (shorter) message that tells it cannot blur.
        auto toolWindow = [&] {
            xcb_window_t tallest = 0;
            for (xcb_window_t const candidate : wideWindows())
                if (!tallest || x_windows::windowInfo(candidate).geometry.height() >
                                    x_windows::windowInfo(tallest).geometry.height())
                    tallest = candidate;
            return tallest;
        };
        ASSERT_EQ(toolWindow(), xcb_window_t(0)) << "a tool window is open before any tool is chosen";

        for (Tool const& tool : tools) {
            SCOPED_TRACE(tool.name);
            QPoint const at(inside.left() + px(tool.centre), barTop + px(23));
            ASSERT_TRUE(root.contains(at));
            click(at);
            xcb_window_t floating = 0;
            ASSERT_TRUE(waitUntil([&] { return (floating = toolWindow()) != 0; }, 10000))
                << "the " << tool.name << " tool opened no floating window";
            if (QByteArray(tool.name) == "virtual_background") {
                // The panel switches replacement on as it opens. Without the matting weights the first way, the
                // blur, is refused and said so in a message of its own; the user answers it and the next way, the
                // green screen, is taken.
                if (waitUntil([&] { return wideWindows().size() >= 2; }, 5000)) {
                    xcb_window_t message = 0;
                    for (xcb_window_t const candidate : wideWindows())
                        if (candidate != toolWindow())
                            message = candidate;
                    xTool(screen.display, QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(message),
                           QStringLiteral("key"), QStringLiteral("Return")});
                    ASSERT_TRUE(waitUntil([&] { return wideWindows().size() == 1; }, 10000))
                        << "the message about the matting weights stayed open";
                }
                floating = toolWindow();
            }
            // The pointer off the bar, so that no tool tip covers the picture.
            xTool(screen.display, QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(root.right() - 2), QString::number(root.bottom() - 2)});
            QRect floatingInside;
            QRect const floatingFrame = settledFrame(screen.display, floating, &floatingInside);
            QImage const shown = x.screenPicture();
            test_support::keepPicture(shown, QStringLiteral("window_fit_") + tag + QLatin1Char('_') + tool.name);
            expectOnScreen(root, floatingFrame, floatingInside);
            if (::testing::Test::HasFailure())
                return;

            // The close button: the rightmost glyph of the header band, the title row at the window's top.
            QImage const part = shown.copy(floatingInside);
            int const bandTop = px(8);
            int const bandBottom = std::min(part.height() - 1, px(40));
            // The header's ground, right of the title and left of the switch.
            QRgb const ground = part.pixel(part.width() * 3 / 5, px(23));
            auto inked = [&](int columnX) {
                for (int y = bandTop; y <= bandBottom; ++y)
                    if (differs(part.pixel(columnX, y), ground, 60))
                        return true;
                return false;
            };
            int right = part.width() - 1 - px(9);
            while (right > part.width() / 2 && !inked(right))
                --right;
            ASSERT_GT(right, part.width() / 2) << "no close button in the window's header";
            int left = right;
            for (int gap = 0; left > part.width() / 2 && gap <= px(3); --left)
                gap = inked(left - 1) ? 0 : gap + 1;
            QRect glyph;
            for (int gx = left; gx <= right; ++gx)
                for (int y = bandTop; y <= bandBottom; ++y)
                    if (differs(part.pixel(gx, y), ground, 60))
                        glyph = glyph.united(QRect(gx, y, 1, 1));
            click(floatingInside.topLeft() + glyph.center());
            EXPECT_TRUE(waitUntil([&] { return toolWindow() == 0; }, 10000))
                << "the close button of the " << tool.name << " window did not close it";
            if (::testing::Test::HasFailure())
                return;
        }
    }

    void checkTabsAndSourceMenu(Screen& screen, x_windows::Connection& x, qint64 pid, xcb_window_t window,
                                QRect const& root, QRect const& inside, QString const& tag)
    {
        QImage const screenPicture = x.screenPicture();

        QImage const windowPicture = screenPicture.copy(inside);
        QRect band;
        std::vector<QPoint> const tabs = tabCentres(windowPicture, &band);
        ASSERT_GE(tabs.size(), 3u) << "the tab selector's three labels were not found";
        // The upper half of the page: further down, the sound sources' volume bars are in the accent colour too.
        QRect const below(inside.left(), inside.top() + band.bottom() + 1, band.width(),
                          (inside.height() - band.bottom() - 1) / 2);
        // The prompt's "Quickstart Template" button spans most of the page; the accent of the templates page (its
        // "All" filter's ring, the shipped templates' pictures) stays in narrow places.
        auto promptShown = [&] { return accentBox(x.screenPicture(), below).width() * 5 >= below.width() * 3; };
        struct Tab
        {
            char const* name;
            int index;
            bool prompt;
        };
        for (Tab const& tab : {Tab{"Templates", 1, false}, Tab{"Settings", 2, false}, Tab{"Scenes", 0, true}}) {
            SCOPED_TRACE(tab.name);
            QPoint const at = inside.topLeft() + tabs[std::size_t(tab.index)];
            ASSERT_TRUE(root.contains(at));
            xTool(screen.display, QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
            EXPECT_TRUE(waitUntil([&] { return promptShown() == tab.prompt; }, 5000))
                << "the " << tab.name << " tab did not bring its page";
        }

        // The prompt's "Add Source" button lies just below its accent button, as high as it.
        // Once the page's slide has ended: the button stands still.
        QRect quickstart;
        QRect lastBox;
        int steady = 0;
        waitUntil(
            [&] {
                quickstart = accentBox(x.screenPicture(), below);
                steady = quickstart == lastBox && !quickstart.isNull() ? steady + 1 : 0;
                lastBox = quickstart;
                return steady >= 3;
            },
            5000);
        ASSERT_FALSE(quickstart.isNull());
        QPoint const addSource(quickstart.center().x(), quickstart.bottom() + quickstart.height() * 4 / 5);
        ASSERT_TRUE(root.contains(addSource));
        xTool(screen.display, QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(addSource.x()), QString::number(addSource.y()),
               QStringLiteral("click"), QStringLiteral("1")});
        xcb_window_t menu = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (xcb_window_t const candidate : shownWindowsOf(screen.display, pid))
                    if (candidate != window && x_windows::windowInfo(candidate).geometry.width() > 20 &&
                        x_windows::windowInfo(candidate).geometry.height() > 20)
                        menu = candidate;
                return menu != 0;
            },
            5000))
            << "the source menu did not open";
        QRect const menuPlace = x_windows::windowInfo(menu).geometry;
        EXPECT_TRUE(root.contains(menuPlace))
            << "the source menu at " << menuPlace.x() << "," << menuPlace.y() << " " << menuPlace.width() << "x"
            << menuPlace.height() << " is not all on the screen";
        QThread::msleep(200);
        test_support::keepPicture(x.screenPicture(),
                                  QStringLiteral("window_fit_") + tag + QStringLiteral("_source_menu"));
        xTool(screen.display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        EXPECT_TRUE(waitUntil(
            [&] {
                for (xcb_window_t const candidate : shownWindowsOf(screen.display, pid))
                    if (candidate == menu)
                        return false;
                return true;
            },
            5000))
            << "the source menu did not close";
    }

    ScreenCase const c;
};

TEST(WindowFitOnALaptop, TheWindowItsTabsTheSourceMenuAndARecordingAreOnAScreenOf1366x768)
{
    WindowFit({"1366x768", QSize(1366, 768), "1", Layout::Regular}).run();
}

TEST(WindowFitAtTwiceTheScale, TheWindowItsTabsTheSourceMenuAndARecordingAreOnAScreenOf1920x1080At200Percent)
{
    WindowFit({"1920x1080_200", QSize(1920, 1080), "2", Layout::Regular}).run();
}

TEST(LiteWindowFitOnALaptop, TheLiteWindowAndARecordingAreOnAScreenOf1366x768)
{
    WindowFit({"lite_1366x768", QSize(1366, 768), "1", Layout::Lite}).run();
}

TEST(LiteWindowFitAtTwiceTheScale, TheLiteWindowAndARecordingAreOnAScreenOf1920x1080At200Percent)
{
    WindowFit({"lite_1920x1080_200", QSize(1920, 1080), "2", Layout::Lite}).run();
}

} // namespace window_fit_test
