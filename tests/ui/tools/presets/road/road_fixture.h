#pragma once

// The road a new user takes through the live scene's add-source menu, shared by the suites that walk it: the
// desktop of one-colour windows, the live scene's header on a real engine root whose virtual camera runs the
// camera-extension program on a PipeWire session of the test's own, the pointer and keys of a person, and what
// the live frame and a pipewiresrc reader of the camera must show.

#include "libcore/media/image_sample.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/background_process.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "ui/controls/iconed_button.h"
#include "ui/desktop/custom_area_selection.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QSettings>

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace source_road_test {

namespace info = core::video::source::info;
namespace synthetic = platform::capture::synthetic;
using camera_reader::CameraReader;
using header_fixture::LayerPtr;

// The header fixture's menu helpers, used here without its engine: this road needs the root whose virtual camera
// is a real PipeWire node.
struct Menus : header_fixture::HeaderTest
{
    using HeaderTest::openSubmenu;
    using HeaderTest::playsFirstItem;
    using HeaderTest::pointAtEntry;
    using HeaderTest::whenMenuOpens;
};

// The desktop: two halves of one colour each, and a third colour on the left half, clear of the spots the
// full-screen checks look at. The X server is 1280 x 1024.
inline QRgb const leftColour = qRgb(40, 160, 70);
inline QRgb const rightColour = qRgb(230, 170, 40);
inline QRgb const areaColour = qRgb(90, 40, 160);
inline QRect const leftHalf(0, 0, 640, 1024);
inline QRect const rightHalf(640, 0, 640, 1024);
inline QRect const areaWindow(80, 80, 480, 200);
// Where xclock shows its face, over the right half below the spots the checks look at.
inline QRect const clockWindow(700, 600, 300, 300);
// Where the header sits, over the right half above them.
inline QRect const headerPlace(960, 40, 300, 46);

inline QRgb const white = qRgb(255, 255, 255);
inline QRgb const imageColour = qRgb(200, 60, 150);
inline QRgb const movieColour = qRgb(60, 120, 200);
// The block the test PDF paints in each page's top-left quarter.
inline QRgb const pdfBlock = qRgb(30, 90, 200);

inline bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString hex(QRgb colour)
{
    return QColor(colour).name();
}

// What a picture must look like: an empty text when it does, else what was seen instead. Spots and regions are
// fractions of the picture, so that the live frame and the camera's frames of another size are looked at alike;
// the tolerance is per colour channel.
using Look = std::function<QString(QImage const&, int tolerance)>;

inline Look colourAt(QPointF spot, QRgb wanted)
{
    return [=](QImage const& picture, int tolerance) {
        QPoint const at(int(spot.x() * (picture.width() - 1)), int(spot.y() * (picture.height() - 1)));
        QRgb const seen = picture.pixel(at) | 0xff000000u;
        return near(seen, wanted, tolerance) ? QString()
                                             : QStringLiteral("%1 at %2,%3 where %4 was wanted")
                                                   .arg(hex(seen))
                                                   .arg(spot.x())
                                                   .arg(spot.y())
                                                   .arg(hex(wanted));
    };
}

inline double shareOf(QImage const& picture, QRectF const& region, QRgb colour, int tolerance)
{
    QRect const pixels(int(region.left() * picture.width()), int(region.top() * picture.height()),
                       std::max(1, int(region.width() * picture.width())),
                       std::max(1, int(region.height() * picture.height())));
    int hits = 0;
    int total = 0;
    for (int y = pixels.top(); y <= pixels.bottom() && y < picture.height(); y += 2) {
        for (int x = pixels.left(); x <= pixels.right() && x < picture.width(); x += 2) {
            hits += near(picture.pixel(x, y), colour, tolerance);
            ++total;
        }
    }
    return total ? double(hits) / total : 0;
}

// The colour covers between atLeast and atMost of the region.
inline Look share(QRectF region, QRgb colour, double atLeast, double atMost = 1.0)
{
    return [=](QImage const& picture, int tolerance) {
        double const seen = shareOf(picture, region, colour, tolerance);
        return seen >= atLeast && seen <= atMost ? QString()
                                                 : QStringLiteral("%1 covers %2 of the region, not %3 to %4")
                                                       .arg(hex(colour))
                                                       .arg(seen)
                                                       .arg(atLeast)
                                                       .arg(atMost);
    };
}

inline Look all(std::vector<Look> looks)
{
    return [looks](QImage const& picture, int tolerance) {
        for (Look const& look : looks) {
            QString const seen = look(picture, tolerance);
            if (!seen.isEmpty())
                return seen;
        }
        return QString();
    };
}

// The synthetic camera's frame counter: the camera's picture fills the frame when it has the frame's shape, else
// it sits centred in it with the 4:3 shape of the camera's other sizes.
inline std::optional<std::uint32_t> cameraCounter(QImage const& picture)
{
    if (picture.isNull())
        return std::nullopt;
    auto const counterIn = [](QImage const& camera) {
        QImage const pixels = camera.convertToFormat(QImage::Format_ARGB32);
        return synthetic::readFrameCounter(pixels.constBits(), pixels.width(), pixels.height(),
                                           std::size_t(pixels.bytesPerLine()));
    };
    if (auto const whole = counterIn(picture))
        return whole;
    int const width = picture.height() * 4 / 3;
    return counterIn(picture.copy((picture.width() - width) / 2, 0, width, picture.height()));
}

// The camera's pattern: a frame counter in its top band, and bright colour bars below it (a dark picture, the
// noise shown while a source loads among them, reads as a clean all-black counter).
inline Look cameraPattern()
{
    return [](QImage const& picture, int) {
        if (!cameraCounter(picture))
            return QStringLiteral("no frame counter in the picture");
        QRect const bars(0, picture.height() / 5, picture.width(), picture.height() * 4 / 5);
        int bright = 0;
        int total = 0;
        for (int y = bars.top(); y <= bars.bottom(); y += 4) {
            for (int x = bars.left(); x <= bars.right(); x += 4) {
                QRgb const p = picture.pixel(x, y);
                bright += std::max({qRed(p), qGreen(p), qBlue(p)}) >= 150;
                ++total;
            }
        }
        return bright * 2 >= total
                   ? QString()
                   : QStringLiteral("the colour bars cover %1 of the picture").arg(double(bright) / total);
    };
}

// Whether the number read from the pictures climbs by more than `by` within a few seconds: the source is live, not a
// still.
template <class Read> bool numberClimbs(std::function<QImage()> const& picture, Read const& read, int by)
{
    auto const first = read(picture());
    return first && test_support::eventuallyRunningEvents(
                        [&] {
                            auto const now = read(picture());
                            return now && *now > *first + by;
                        },
                        8000);
}

// A dialog the answer should have closed is closed after a while, so that the test goes on and fails.
template <class Dialog> void closeIfStillOpenLater(Dialog* dialog, char const* what)
{
    QPointer<Dialog> const answered(dialog);
    QTimer::singleShot(5000, [answered, what] {
        if (answered && answered->isVisible()) {
            ADD_FAILURE() << what << " stayed open";
            answered->reject();
        }
    });
}

// One entry of the menu, as a person uses it, and what then shows.
struct Case
{
    char const* name; // also names the pictures kept
    info::Type kind;  // of the source the layer then plays
    // Runs once before the menu opens.
    std::function<void()> before;
    // Chooses in the open menu (and arranges the answer to the dialog the choice opens).
    std::function<void(QMenu*)> choose;
    // Runs once the layer plays the source, before its picture is looked at.
    std::function<void()> after;
    Look look;
    // For the live picture; the camera's colour conversion is allowed more.
    int tolerance;
    // The picture's frame counter must rise, in the live frame and in the camera's.
    bool counts = false;
};

class SourceRoad : public camera_session::CameraSession
{
protected:
    SourceRoad() : CameraSession("road") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        root->onMainWindowShown();
        // The pointer drawn into a captured desktop would sit on the very spots the checks look at.
        core::settings::globalSettings()->desktop()->enableCursorCapture(false);

        x = std::make_unique<test_x11::Display>();
        ASSERT_TRUE(x->ok());
        ASSERT_TRUE(x->hasPlainTrueColor());
        for (auto const& [rect, colour] :
             {std::pair{leftHalf, leftColour}, std::pair{rightHalf, rightColour}, std::pair{areaWindow, areaColour}})
            x->createWindow(rect.x(), rect.y(), rect.width(), rect.height(), colour & 0xffffffu);
        x->sync();

        box = live();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->setPipMode(core::video::pip::FreePip));
        while (box->layerCount() > 1)
            box->removeLayer(box->layers().back());
        if (box->layerCount() == 0) {
            ASSERT_TRUE(box->createLayer());
        }
        layer = box->layers().front();
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        layer->player()->playlist()->clear();

        header = std::make_unique<ui::tools::presets::VideoPresetHeader>(facades.get(), box->id(),
                                                                         ui::tools::presets::VideoPresetType::Live, test_support::uiServices());
        header->setGeometry(headerPlace);
        header->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(header.get()));
        addSource = header->findChild<ui::controls::IconedButton*>(QStringLiteral("presetAddSource"));
        ASSERT_NE(addSource, nullptr);

        fixtures = QDir::homePath() + QStringLiteral("/road-files");
        QDir().mkpath(fixtures);

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/road-reader"));
        ASSERT_GT(reader->pid(), 0);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    void TearDown() override
    {
        reader.reset();
        test_support::moveCursorAway();
        for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        header.reset();
        layer.reset();
        clock.stop(2000);
        soundServer.stop(2000);
        if (x) {
            x->removeMonitor("ROAD-RIGHT");
            x->removeMonitor("ROAD-LEFT");
            x.reset();
        }
        CameraSession::TearDown();
    }

    core::video::box::IBox* live() const
    {
        auto* const collection = root->videoCore()->boxCollection();
        return collection->boxByID(collection->liveBoxID());
    }

    QImage liveFrame() const
    {
        auto const frame = root->videoCore()->currentLiveFrame();
        return frame ? frame->image().convertToFormat(QImage::Format_ARGB32) : QImage();
    }

    // The menu path under the real pointer: each submenu opened by resting on its entry, the last entry clicked.
    static void choosePath(QMenu* menu, QStringList const& path)
    {
        QMenu* at = menu;
        for (int i = 0; at && i + 1 < path.size(); ++i)
            at = Menus::openSubmenu(at, path.at(i));
        ASSERT_NE(at, nullptr) << path.join('/').toStdString();
        EXPECT_TRUE(Menus::pointAtEntry(at, path.last(), true)) << path.join('/').toStdString();
    }

    // Answers the file dialog the next choice opens as a person does: the file's name typed into the folder the
    // dialog remembers (set under the key), then Return.
    void answerFileDialog(QString const& folderKey, QString const& name)
    {
        QSettings().setValue(folderKey, fixtures);
        auto* const timer = new QTimer();
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(300);
            EXPECT_TRUE(test_support::runXdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("20"), QLatin1Char('"') + name + QLatin1Char('"')}));
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
            // A dialog that refused the name stays open.
            closeIfStillOpenLater(dialog, "the file dialog");
        });
        timer->start();
    }

    // A drag as a hand makes it: down at the start, through a few points on the way, up at the end.
    static bool drag(QPoint const& from, QPoint const& to)
    {
        QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                              QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int step = 1; step <= 5; ++step) {
            QPoint const p = from + (to - from) * step / 5;
            arguments << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                      << QStringLiteral("sleep") << QStringLiteral("0.02");
        }
        arguments << QStringLiteral("mouseup") << QStringLiteral("1");
        return test_support::runXdotool(arguments);
    }

    // Answers the area selection the next choice opens as a person marks a rectangle: the selection it offers
    // dragged by its middle until its top-left corner is the rectangle's, then its bottom-right corner dragged from
    // outside to the rectangle's, then Return.
    static void answerAreaSelection(QRect const& wanted)
    {
        auto* const timer = new QTimer();
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted] {
            // The selection shows itself as it is made, before its exec(): it is a top-level window, not
            // necessarily the active modal one.
            CustomAreaSelection* dialog = nullptr;
            for (QWidget* const window : QApplication::topLevelWidgets()) {
                if (auto* const selection = qobject_cast<CustomAreaSelection*>(window))
                    dialog = selection;
            }
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(300);
            QRect const offered = dialog->selectedArea();
            EXPECT_FALSE(offered.isEmpty());
            EXPECT_TRUE(drag(offered.center(), offered.center() + (wanted.topLeft() - offered.topLeft())));
            QRect const moved = dialog->selectedArea();
            EXPECT_EQ(moved.topLeft(), wanted.topLeft());
            QPoint const outside(5, 5);
            EXPECT_TRUE(drag(moved.bottomRight() + outside, wanted.bottomRight() + outside));
            EXPECT_EQ(dialog->selectedArea(), wanted);
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
            closeIfStillOpenLater(dialog, "the area selection");
        });
        timer->start();
    }

    static void pointerTo(QPoint const& at)
    {
        EXPECT_TRUE(
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    }

    // Two displays side by side, the left one primary, in place of the server's one.
    void twoDisplays()
    {
        ASSERT_TRUE(x->replaceAutomaticMonitor("ROAD-LEFT", leftHalf.x(), leftHalf.y(), leftHalf.width(),
                                               leftHalf.height(), true));
        ASSERT_TRUE(x->setMonitor("ROAD-RIGHT", rightHalf.x(), rightHalf.y(), rightHalf.width(), rightHalf.height()));
        x->sync();
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([] { return core::misc::monitor::enumerate().size() == 2; }, 5000));
    }

    // The name the menu gives the display that holds the point.
    static QString displayAt(QPoint const& point)
    {
        auto const monitors = core::misc::monitor::enumerate();
        QStringList names;
        for (auto const& monitor : monitors)
            names << monitor.name;
        for (int i = 0; i < int(monitors.size()); ++i) {
            if (monitors.at(std::size_t(i)).geometry.contains(point))
                return core::misc::monitor::uniqueName(names, i);
        }
        return QString();
    }

    // A pulse server and a sink of its own on the test's PipeWire session: a movie's pictures move at the pace at
    // which a playback device takes its sound, and the engine's output starts playing once a server answers.
    void startSoundServer()
    {
        std::string const runtime = stack->runtimeDir();
        QDir().mkpath(QString::fromStdString(runtime + "/pulse"));
        soundServer.start({"pipewire-pulse"}, runtime + "/pipewire-pulse.log");
        auto const answers = [](QStringList const& arguments) {
            QProcess program;
            program.start(arguments.first(), arguments.mid(1));
            bool const ended = program.waitForFinished(10000);
            if (!ended)
                program.kill();
            program.waitForFinished(1000);
            return ended && program.exitCode() == 0
                       ? std::optional<QString>(QString::fromUtf8(program.readAllStandardOutput()))
                       : std::nullopt;
        };
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                return answers({QStringLiteral("pactl"), QStringLiteral("info")}).has_value();
            },
            20000))
            << soundServer.log();
        ASSERT_TRUE(answers({QStringLiteral("pw-cli"), QStringLiteral("create-node"), QStringLiteral("adapter"),
                             QStringLiteral("{ factory.name=support.null-audio-sink node.name=road-speakers "
                                            "media.class=Audio/Sink audio.position=[FL FR] object.linger=true }")})
                        .has_value());
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                return answers({QStringLiteral("pactl"), QStringLiteral("list"), QStringLiteral("short"),
                                QStringLiteral("sinks")})
                    .value_or(QString())
                    .contains(QStringLiteral("road-speakers"));
            },
            20000));
    }

    // xclock on the screen and among the windows the menu lists; its caption there.
    QString startClock()
    {
        clock.start({"xclock", "-geometry",
                     QStringLiteral("%1x%2+%3+%4")
                         .arg(clockWindow.width())
                         .arg(clockWindow.height())
                         .arg(clockWindow.x())
                         .arg(clockWindow.y())
                         .toStdString()},
                    (QDir::homePath() + QStringLiteral("/xclock.log")).toStdString());
        QString caption;
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                for (auto const& window : core::misc::window::enumerate()) {
                    if (window.caption.contains(QStringLiteral("xclock")))
                        caption = window.caption;
                }
                return !caption.isEmpty();
            },
            10000))
            << "xclock never showed among the windows";
        return caption;
    }

    void run(std::vector<Case> const& cases)
    {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            runOne(c);
            if (HasFatalFailure())
                return;
        }
    }

    void runOne(Case const& c)
    {
        layer->player()->playlist()->clear();
        test_support::InterfaceEngine::settle(50);
        if (c.before)
            c.before();
        if (HasFatalFailure())
            return;

        Menus::whenMenuOpens(c.choose);
        QPoint const button = addSource->mapToGlobal(addSource->rect().center());
        ASSERT_TRUE(
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                                      QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")}));
        test_support::InterfaceEngine::settle(50);
        ASSERT_EQ(box->layerCount(), 1) << "the empty layer takes the source";
        ASSERT_TRUE(Menus::playsFirstItem(layer));
        auto const source = layer->player()->currentSource();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), c.kind);
        if (c.after)
            c.after();

        QString const name =
            QStringLiteral("road_") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        QString seen;
        QImage frame;
        bool const liveShows = test_support::eventuallyRunningEvents(
            [&] {
                frame = liveFrame();
                seen = frame.isNull() ? QStringLiteral("no live frame") : c.look(frame, c.tolerance);
                return seen.isEmpty();
            },
            10000);
        test_support::keepPicture(frame, name + QStringLiteral("_live"));
        EXPECT_TRUE(liveShows) << "live frame: " << seen.toStdString();

        // Frames kept from now on were sent after the live frame showed the source.
        int const from = reader->frames();
        int const tolerance = std::max(c.tolerance, 16);
        bool const cameraShows = test_support::eventuallyRunningEvents(
            [&] {
                if (reader->frames() < from + 3)
                    return false;
                frame = reader->latest();
                seen = frame.isNull() ? QStringLiteral("no camera frame") : c.look(frame, tolerance);
                return seen.isEmpty();
            },
            15000);
        test_support::keepPicture(frame, name + QStringLiteral("_camera"));
        EXPECT_TRUE(cameraShows) << "camera frame: " << seen.toStdString() << "; " << reader->log();

        if (c.counts) {
            EXPECT_TRUE(numberClimbs([&] { return liveFrame(); }, cameraCounter, 5))
                << "the counter rises in the live frame";
            EXPECT_TRUE(numberClimbs([&] { return reader->latest(); }, cameraCounter, 5))
                << "the counter rises in the camera's frames";
        }
    }

    std::unique_ptr<test_x11::Display> x;
    core::video::box::IBox* box = nullptr;
    LayerPtr layer;
    std::unique_ptr<ui::tools::presets::VideoPresetHeader> header;
    ui::controls::IconedButton* addSource = nullptr;
    QString fixtures;
    std::unique_ptr<CameraReader> reader;
    test_support::BackgroundProcess clock;
    test_support::BackgroundProcess soundServer;
};

} // namespace source_road_test
