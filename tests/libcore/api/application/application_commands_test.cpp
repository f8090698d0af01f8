// The application, account and output commands on a real engine root: the reports, the output resolution and the
// transition, stills of a preset written as JPEG files, the window's signals that follow the answer, and signing
// in and out through the web client against the web service stand-in. Runs under the test's own X server, so
// that the window list has windows of the test's making.

#include "core/video/recorder/recorder.h"
#include "libcore/api/commands/application_commands.h"
#include "libcore/api/results/results.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/transition/transition.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/api/command_test_support.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"
#include "tests/support/x_test_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace application_commands_test {

using namespace core::api::commands;
using core::api::results::GeneralResult;
using core::network::web::api::Client;
using core::video::resolution::Type;
using namespace std::chrono_literals;

using api_command_test::make;
using api_command_test::widen;

// The shared root starts signed out.
test_support::Root& root()
{
    // A stored sign-in has to be forgotten before the engine is made. The check on the holder
    // limits this to the time before the shared root exists, so later calls leave the sign-in
    // state of a running engine alone.
    if (!api_command_test::rootHolder())
        web_test::forgetSignIn();
    return api_command_test::sharedRoot();
}

core::Core* engine()
{
    // The pointer is borrowed from the shared root, and asking for it creates the root if there is
    // none yet.
    return root().root.get();
}

// The default argument is evaluated at each call that omits it, so such a call brings the shared
// engine up. Passing nullptr explicitly skips that and runs the command with no engine at all.
QSharedPointer<GeneralResult> run(QSharedPointer<BaseCommand> const& command, core::Core* core = engine())
{
    return api_command_test::runOnce(command, core);
}

QString errorOf(QSharedPointer<BaseCommand> const& command, core::Core* core = engine())
{
    return api_command_test::errorOf(command, core);
}

// Runs the command and casts its result to the expected type. A wrong type gives a failed
// expectation and a null pointer, not an abort, because ASSERT macros cannot be used in a function
// that returns a value. Callers have to check the pointer before using it.
template <typename Result> QSharedPointer<Result> payload(QSharedPointer<BaseCommand> const& command)
{
    auto const result = run(command).dynamicCast<Result>();
    EXPECT_TRUE(result) << "the result carries its payload";
    if (result)
        EXPECT_TRUE(result->isOk());
    return result;
}

core::settings::Video* videoSettings()
{
    return core::settings::globalSettings()->video();
}

// Only the default resolution and the given ones on, enabled in the order given.
void enableOnly(std::vector<Type> const& types)
{
    // Every type that can be switched is turned off first, so nothing left on by an earlier test
    // remains. Types that are always enabled are passed over, which is why an empty list still
    // leaves P720 available.
    for (Type const type : core::video::resolution::types()) {
        if (!core::video::resolution::isAlwaysEnabled(type))
            videoSettings()->setResolutionEnabled(type, false);
    }
    for (Type const type : types)
        videoSettings()->setResolutionEnabled(type, true);
}

// Measures a picture really taken from the video core instead of asking for the chosen type, so a
// resolution that is stored but not yet rendered is noticed.
QSize liveFrameSize()
{
    QImage const frame = root().video()->takeSnapshot();
    return frame.size();
}

// ---- Commands without an engine root ----------------------------------------------------------------------------

TEST(ApplicationCommandsWithoutRoot, AnswerInternalErrorOrTheirEmptyReport)
{
    // A command paired with the error text it has to give when there is no engine; an empty text
    // stands for success.
    struct Case
    {
        QSharedPointer<BaseCommand> command;
        char const* error;
    };
    std::vector<Case> const cases{
        {make<ExitApplication>(), "internal error"},
        {make<GetCurrentResolution>(), "internal error"},
        {make<GetUiState>(), "internal error"},
        {make<GetVideoResolutions>(), "internal error"},
        {make<HideOrShowUi>(true), "internal error"},
        {make<SetTransitionType>(core::video::transition::Type::Cut, 0ms), "internal error"},
        {make<SetVideoResolution>(Type::P720), "internal error"},
        {make<SaveImage>(0u, QDir::tempPath()), "internal error"},
        {make<Login>(QStringLiteral("ann"), QStringLiteral("pw")), "internal error"},
        {make<Logout>(), "internal error"},
        // The reports that cannot fail still answer.
        {make<GetAuthorizationState>(), ""},
        {make<GetApplicationSources>(), ""},
        {make<GetAvailableWebcams>(), ""},
    };
    // The null core is passed on purpose, as the default argument would supply the shared engine.
    // The command type is printed to tell which row failed.
    for (Case const& c : cases)
        EXPECT_EQ(errorOf(c.command, nullptr), QString::fromLatin1(c.error)) << int(c.command->commandType());
}

// ---- Output resolution ------------------------------------------------------------------------------------------

class OutputResolution : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is told that the window is shown, since another test may have left it recorded
        // as hidden.
        root().root->onMainWindowShown();
        // Both the enabled set and the current type are reset, so each test starts at P720 with
        // just the always enabled types, whatever ran before it.
        enableOnly({});
        ASSERT_TRUE(root().video()->setResolutionType(Type::P720));
    }
    void TearDown() override
    {
        // The output goes back to P720 before the other types are disabled, so the current type is
        // not one that has just been switched off.
        root().video()->setResolutionType(Type::P720);
        enableOnly({});
    }
};

TEST_F(OutputResolution, TheListFollowsTheSettingsInAscendingTypeOrder)
{
    // The types to switch on, and the full list expected back. The second includes P720 even where
    // the first does not name it.
    struct Case
    {
        std::vector<Type> enabled;
        QVector<Type> listed;
    };
    std::vector<Case> const cases{
        {{}, {Type::P720}},
        // Enabled out of order, listed by type value.
        {{Type::P1440_2K, Type::P1080, Type::P360}, {Type::P360, Type::P720, Type::P1080, Type::P1440_2K}},
        {{Type::P1080Vertical, Type::P120}, {Type::P120, Type::P720, Type::P1080Vertical}},
    };
    for (Case const& c : cases) {
        // Each row replaces the enabled set of the row before. After the second row, for example,
        // P360 is on; the third row turns it off again and expects P120, P720 and P1080Vertical.
        enableOnly(c.enabled);
        auto const result = payload<core::api::results::VideoResolutions>(make<GetVideoResolutions>());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->resolutions(), c.listed);
    }
}

TEST_F(OutputResolution, AnEnabledResolutionChangesTheFramesAndADisabledOneChangesNothing)
{
    // P1080 is on and P480 stays off, which gives this test one type to accept and one to refuse.
    enableOnly({Type::P1080});
    ASSERT_EQ(errorOf(make<SetVideoResolution>(Type::P1080)), QString());
    EXPECT_EQ(root().video()->resolutionType(), Type::P1080);
    auto const current = payload<core::api::results::CurrentResolution>(make<GetCurrentResolution>());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->getCurrentResolution(), Type::P1080);
    // The type changes with the answer, but a snapshot may still show a frame of the old size, so
    // the size is polled until it is 1920 by 1080.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([] { return liveFrameSize() == QSize(1920, 1080); }))
        << "frames of " << liveFrameSize().width() << "x" << liveFrameSize().height();

    // The resolution already chosen is a success that changes nothing.
    EXPECT_EQ(errorOf(make<SetVideoResolution>(Type::P1080)), QString());
    EXPECT_EQ(root().video()->resolutionType(), Type::P1080);

    // The settings are consulted before the video core is asked, hence an error of its own that
    // differs from the "internal error" of a refusal by the core.
    EXPECT_EQ(errorOf(make<SetVideoResolution>(Type::P480)), QStringLiteral("resolution is disabled"));
    EXPECT_EQ(root().video()->resolutionType(), Type::P1080);
    // A wrongly accepted change would reach the frames with a delay, so some time passes before
    // the size is read again.
    QTest::qWait(100);
    EXPECT_EQ(liveFrameSize(), QSize(1920, 1080));
}

TEST_F(OutputResolution, ARefusalOfTheVideoCoreIsNoSuccess)
{
    // A movie being recorded fixes the frame size, so the video core keeps the current one.
    test_support::TempFolder const folder;
    // The movie goes to a temporary folder, which is declared first and so is destroyed after
    // everything else in the test.
    auto* const recordings = core::settings::globalSettings()->recordings();
    recordings->setFolder(QString::fromStdString(folder.str()));
    recordings->setDuplicateEnabled(false);
    recordings->setType(core::settings::RecordingType::Mp4);
    enableOnly({Type::P1080});
    core::video::Recorder* const recorder = root().root->recorder();
    recorder->start();
    // P1080 is enabled here, so the command gets past the settings check and the error reports the
    // refusal by the video core.
    EXPECT_EQ(errorOf(make<SetVideoResolution>(Type::P1080)), QStringLiteral("internal error"));
    EXPECT_EQ(root().video()->resolutionType(), Type::P720);
    recorder->stop();
    // Stopping takes time: the recorder has to reach Stopped before the frame size is free again,
    // and the same command that was refused above then succeeds.
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return recorder->state() == core::media::recorder::State::Stopped; }));
    EXPECT_EQ(errorOf(make<SetVideoResolution>(Type::P1080)), QString()) << "once the movie is finished";
}

// ---- Transition -------------------------------------------------------------------------------------------------

TEST(Transition, TheTypeAndDurationAreStoredAndAnUnknownTypeBecomesTheCut)
{
    using core::video::transition::Type;
    // Within this test Type means the transition type; the local using declaration hides the
    // resolution type of the same name.
    struct Case
    {
        Type sent;
        std::chrono::milliseconds duration;
        Type stored;
    };
    // The order of the rows matters. Each row that expects the cut follows one that stored another
    // type, Random before 18 and Crossfade before -1, so a command that ignored the unknown type
    // would leave the old value and fail.
    std::vector<Case> const cases{
        {Type::WipeVertical, 750ms, Type::WipeVertical},
        {Type::Crossfade, 0ms, Type::Crossfade},
        {Type::Random, 1200ms, Type::Random},
        // The parser's stand-in for a transition name it does not know.
        {static_cast<Type>(18), 300ms, Type::Cut},
        {Type::Crossfade, 500ms, Type::Crossfade},
        {static_cast<Type>(-1), 400ms, Type::Cut},
    };
    auto* const transition = root().video()->boxCollection()->transition();
    ASSERT_NE(transition, nullptr);
    for (Case const& c : cases) {
        EXPECT_EQ(errorOf(make<SetTransitionType>(c.sent, c.duration)), QString()) << int(c.sent);
        EXPECT_EQ(transition->type(), c.stored) << int(c.sent);
        // The duration is kept as sent even when the type is replaced: type 18 with 300 ms is
        // stored as the cut with 300 ms. Zero is accepted as well.
        EXPECT_EQ(transition->duration(), c.duration) << int(c.sent);
    }
}

// ---- Stills -----------------------------------------------------------------------------------------------------

class Stills : public ::testing::Test
{
protected:
    // Prepares the live box so that its picture is one known colour, and returns only when that
    // colour is visible in the preview.
    void SetUp() override
    {
        root().root->onMainWindowShown();
        auto* const collection = root().video()->boxCollection();
        // The box is looked up by its id, but SaveImage takes a position in the collection, so
        // both are kept.
        index = int(collection->indexById(collection->liveBoxID()));
        box = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(box, nullptr);
        // One free layer over the whole frame, showing one colour.
        box->setPipMode(core::video::pip::FreePip);
        // The list is held as a copy, so its size and positions stay put while layers are removed
        // from the box. The loop starts at 1 to keep the first layer.
        auto const layers = box->layers();
        for (int i = 1; i < layers.size(); ++i)
            box->removeLayer(layers.at(i));
        // A box without layers gets one, so that front() below has something to return.
        if (box->layerCount() == 0)
            box->createLayer();
        auto const layer = box->layers().front();
        layer->setLock(false);
        // Geometry is given in fractions of the frame, so a width and height of 1 fill it at any
        // resolution.
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        layer->setLayerTransform(core::video::LayerTransform());
        auto const playlist = layer->player()->playlist();
        // The old sources go first, which leaves the blank one as the single source that can be
        // playing.
        playlist->clear();
        playlist->pushSources({QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(0x30, 0x90, 0xd0))});
        layer->player()->play();
        // The still is of the last finished picture, so wait until one in the new colour is finished over the
        // whole frame, at the places the stills are looked at: the layer may take a few pictures to reach its new
        // place, and the first pictures of a fresh engine can be slow to come on a loaded machine.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                // The size is empty until the box has been rendered, and an image of no size could
                // not be painted on; the poll simply tries again.
                QSize const size = box->previewSize();
                if (size.isEmpty())
                    return false;
                QImage probe(size, QImage::Format_ARGB32_Premultiplied);
                // Black is far from the expected colour (its red of 0 is 48 away from 0x30), so a
                // place the preview does not paint fails the check instead of showing leftover
                // memory.
                probe.fill(Qt::black);
                QPainter painter(&probe);
                box->drawPreview(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
                // Painting is finished before the pixels are read.
                painter.end();
                for (QPoint const at : placesLookedAt(probe.size()))
                    if (!nearColour(probe.pixel(at)))
                        return false;
                return true;
            },
            20000));
    }

    // Allows a difference of up to 11 in each channel, because JPEG and colour conversion do not
    // keep values exactly. Red, expected at 48, may be 37 to 59.
    static bool nearColour(QRgb pixel)
    {
        return std::abs(qRed(pixel) - 0x30) < 12 && std::abs(qGreen(pixel) - 0x90) < 12 &&
               std::abs(qBlue(pixel) - 0xd0) < 12;
    }

    // The middle and two corners, two pixels in.
    static std::vector<QPoint> placesLookedAt(QSize const& size)
    {
        // The last column is width - 1, so width - 3 lies two pixels inside the edge. In a picture
        // 1280 wide the places are at x = 640, 2 and 1277. The size must be at least 3 each way.
        return {QPoint(size.width() / 2, size.height() / 2), QPoint(2, 2),
                QPoint(size.width() - 3, size.height() - 3)};
    }

    QString folderPath() const { return QString::fromStdString(folder.str()); }

    test_support::TempFolder folder;
    int index = 0;
    // Belongs to the engine's collection; the fixture only borrows it.
    core::video::box::IBox* box = nullptr;
};

TEST_F(Stills, TwoStillsInOneSecondGetTheTimeAndThenANumber)
{
    // Both within one second of the clock, so that they share the time in their names. A loaded machine can stall
    // the pair across the turn of a second, which names the second still by the new time: such a pair is thrown
    // away and taken again.
    QRegularExpression const named(QStringLiteral("^captured_\\d{8}_\\d{6}\\.jpg$"));
    QSharedPointer<core::api::results::SavedImage> first;
    QSharedPointer<core::api::results::SavedImage> second;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Starting in the first 300 ms of a second leaves about 700 ms for both stills. The limit
        // of 2000 ms is long enough for the clock to reach the start of a new second.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([] { return QTime::currentTime().msec() < 300; }, 2000));
        first = payload<core::api::results::SavedImage>(make<SaveImage>(widen(index), folderPath()));
        second = payload<core::api::results::SavedImage>(make<SaveImage>(widen(index), folderPath()));
        ASSERT_TRUE(first && second);
        QString const secondName = QFileInfo(second->path()).fileName();
        // Only a second name of the plain form that differs from the first means a crossed second,
        // such as ..._120000.jpg followed by ..._120001.jpg. A name ending in _1.jpg ends the loop
        // as hoped, and two equal names end it too, so that the checks below report them instead
        // of a retry hiding them.
        if (!named.match(secondName).hasMatch() || secondName == QFileInfo(first->path()).fileName())
            break;
        std::cerr << "the pair crossed a second (" << secondName.toStdString() << "), taken again\n";
        // Both files go, so the next attempt starts in an empty folder and its first still is not
        // given a number.
        QFile::remove(first->path());
        QFile::remove(second->path());
    }
    EXPECT_EQ(first->index(), index);

    QFileInfo const firstFile(first->path());
    QFileInfo const secondFile(second->path());
    EXPECT_TRUE(firstFile.isAbsolute());
    EXPECT_EQ(firstFile.absolutePath(), QDir(folderPath()).absolutePath());
    EXPECT_TRUE(named.match(firstFile.fileName()).hasMatch()) << first->path().toStdString();
    // The number goes between the time and the extension: after captured_X.jpg comes
    // captured_X_1.jpg.
    EXPECT_EQ(secondFile.fileName(), firstFile.completeBaseName() + QStringLiteral("_1.jpg"));

    for (QString const& path : {first->path(), second->path()}) {
        QImage const still(path, "jpg");
        ASSERT_FALSE(still.isNull()) << path.toStdString();
        // A still has the size of the box's preview, so this is compared with the box and not with
        // the output resolution.
        EXPECT_EQ(still.size(), box->previewSize());
        for (QPoint const at : placesLookedAt(still.size()))
            EXPECT_TRUE(nearColour(still.pixel(at)))
                << QColor(still.pixel(at)).name().toStdString() << " at " << at.x() << ", " << at.y();
    }
    test_support::keepPicture(QImage(first->path()), QStringLiteral("save_image"));
}

TEST_F(Stills, AMissingFolderOrBoxWritesNothing)
{
    // A folder that is not there, and folders that would be looked up from wherever the program was started.
    for (QString const& folder : {QDir(folderPath()).filePath(QStringLiteral("not/there")), QString(),
                                  QStringLiteral("."), QStringLiteral("stills")})
        EXPECT_EQ(errorOf(make<SaveImage>(widen(index), folder)), QStringLiteral("can't save image"))
            << folder.toStdString();
    // 200 and 1 << 20 lie beyond the boxes there are, and -2 is just below -1, which is a valid
    // index for the global box. The folder is a good one, so the index alone causes the refusal.
    for (std::int32_t const bad : {200, -2, 1 << 20})
        EXPECT_EQ(errorOf(make<SaveImage>(widen(bad), folderPath())), QStringLiteral("bad box index")) << bad;
    // Only the low 32 bits name the preset.
    EXPECT_EQ(errorOf(make<SaveImage>((std::uint64_t(1) << 32) | std::uint32_t(index), folderPath())), QString());
    // The single file is from the call with bit 32 set, which succeeded; the refused calls before
    // it left nothing behind.
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files).size(), 1);
}

TEST_F(Stills, MinusOneIsTheGlobalBoxWhichHasNoPictureWhileEmpty)
{
    core::video::box::IBox* const global = root().video()->boxCollection()->globalBox();
    ASSERT_NE(global, nullptr);
    // The rest of the test depends on the global box having no layers, so this is checked before
    // the missing picture is put down to it.
    ASSERT_EQ(global->layerCount(), 0);
    // Gives the engine time to render, so that the empty size is a settled state and not just a
    // picture that has yet to come.
    QTest::qWait(200);
    ASSERT_TRUE(global->previewSize().isEmpty()) << "an empty global box is not rendered";
    // Found (no "bad box index"), but a picture of no size cannot be written.
    EXPECT_EQ(errorOf(make<SaveImage>(widen(-1), folderPath())), QStringLiteral("can't save image"));
    EXPECT_TRUE(QDir(folderPath()).entryList(QDir::Files).isEmpty());
}

// ---- Reports ----------------------------------------------------------------------------------------------------

TEST(Reports, TheCamerasAreListedWithRepeatedNamesNumbered)
{
    namespace synthetic = platform::capture::synthetic;
    // The engine is up before the synthetic cameras are switched on, also when this test runs
    // alone.
    root();
    synthetic::setEnabled(true);
    QString const camera = QString::fromLatin1(synthetic::defaultDeviceName);
    // The second device has the same name as the default one but an id of its own, which makes the
    // repeated name.
    ASSERT_TRUE(synthetic::addDevice(synthetic::defaultDeviceName, "api-app-second", synthetic::defaultFormats()));
    auto const result = payload<core::api::results::AvailableWebcams>(make<GetAvailableWebcams>());
    // The cameras are taken away before the assertions, since a failed ASSERT leaves the test at
    // once and would leave them in place for later tests.
    synthetic::removeDevice("api-app-second");
    synthetic::setEnabled(false);
    ASSERT_TRUE(result);
    QStringList const names = result->getAvailableCameras();
    int const at = names.indexOf(camera);
    ASSERT_GE(at, 0) << names.join(", ").toStdString();
    // The first camera keeps its plain name and the second gets " (2)", directly after it in the
    // list.
    EXPECT_EQ(names.indexOf(QStringLiteral("%1 (2)").arg(camera)), at + 1) << names.join(", ").toStdString();
}

// Creates windows with chosen class and title over the test's own X connection, for the command to
// find.
class WindowList : public ::testing::Test
{
protected:
    // Captions are expected as class, dash, title, so "Painter" and "Sketch" are listed as
    // "Painter - Sketch". The title is written both as the UTF-8 property and as the older
    // WM_NAME.
    xcb_window_t appWindow(std::string const& className, std::string const& title, int x0)
    {
        xcb_window_t const w = x.createWindow(x0, 20, 60, 40, 0x808080);
        if (!title.empty()) {
            x.setText(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), title);
            x.setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        }
        // WM_CLASS holds two strings, instance and then class, each ended by a zero byte. The
        // zeros are added as characters, because one inside a literal would cut the text short.
        x.setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "inst" + std::string(1, '\0') + className + '\0');
        // The windows and their properties have to be at the server before the command asks for
        // the list.
        x.sync();
        return w;
    }

    test_x11::Display x;
};

TEST_F(WindowList, TheTestsWindowsAreListedByCaption)
{
    // GTEST_FAIL returns from the test, so no window is created without a connection.
    if (!x.ok())
        GTEST_FAIL() << "no X server at DISPLAY";
    appWindow("Painter", "Sketch", 10);
    appWindow("Painter", "Sketch", 90);
    appWindow("Notes", "Shopping", 170);
    auto const result = payload<core::api::results::ApplicationSources>(make<GetApplicationSources>());
    ASSERT_TRUE(result);
    QVector<QString> const captions = result->getApplicationSources();
    EXPECT_EQ(captions.count(QStringLiteral("Painter - Sketch")), 2) << "repeated captions stay";
    EXPECT_EQ(captions.count(QStringLiteral("Notes - Shopping")), 1);
}

// ---- The main window's state and its signals --------------------------------------------------------------------

// What happened, in order: "result" as the command answered, the signal's name as it came.
struct Trace
{
    // Has to be constructed before the command runs, or the answer is missed. The handlers keep a
    // pointer to this object, so it must not be moved or copied while connected.
    explicit Trace(QSharedPointer<BaseCommand> const& command)
    {
        QObject::connect(command.data(), &BaseCommand::result, [this] { events.push_back("result"); });
        showOrHide = QObject::connect(engine(), &core::Core::showOrHideUi, [this] { events.push_back("toggle"); });
        exit = QObject::connect(engine(), &core::Core::exitApplication, [this] { events.push_back("exit"); });
    }
    ~Trace()
    {
        // The engine outlives the trace, so its connections are cut here; otherwise a later signal
        // would write into a destroyed object.
        QObject::disconnect(showOrHide);
        QObject::disconnect(exit);
    }
    std::vector<std::string> events;
    QMetaObject::Connection showOrHide;
    QMetaObject::Connection exit;
};

TEST(MainWindow, TheUiStateIsTheRootsRecordOfTheWindow)
{
    // The record follows these two notifications alone, so the test needs no real window.
    engine()->onMainWindowHidden();
    auto hidden = payload<core::api::results::UiState>(make<GetUiState>());
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isHidden());
    engine()->onMainWindowShown();
    auto const shown = payload<core::api::results::UiState>(make<GetUiState>());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isHidden());
}

TEST(MainWindow, HideOrShowTogglesOnlyWhenTheWindowIsNotAsAskedAndAfterTheAnswer)
{
    // The window's state before the command, what is asked for, and the events expected in order.
    struct Case
    {
        bool visible;
        bool askHidden;
        std::vector<std::string> events;
    };
    std::vector<Case> const cases{
        {true, true, {"result", "toggle"}},
        {false, false, {"result", "toggle"}},
        {true, false, {"result"}},
        {false, true, {"result"}},
    };
    // A toggle is due just when visible and askHidden are equal: a visible window asked to hide,
    // or a hidden one asked to show. In the other two rows the window already is as asked and the
    // answer comes alone.
    for (Case const& c : cases) {
        if (c.visible)
            engine()->onMainWindowShown();
        else
            engine()->onMainWindowHidden();
        auto const command = make<HideOrShowUi>(c.askHidden);
        Trace trace(command);
        EXPECT_EQ(errorOf(command), QString());
        // The toggle is put off to the event loop, so that whoever sent the command has the answer
        // before the window changes.
        EXPECT_EQ(trace.events, std::vector<std::string>{"result"}) << "nothing before the event loop turns";
        // Two rounds also catch an event posted while the first was being handled, which matters
        // for the rows that expect no toggle.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(trace.events, c.events) << "visible " << c.visible << ", asked hidden " << c.askHidden;
    }
    // The last row leaves the window recorded as hidden; later tests get it back as shown.
    engine()->onMainWindowShown();
}

TEST(MainWindow, ExitAnswersAndThenTheRootAsksToQuit)
{
    auto const command = make<ExitApplication>();
    Trace trace(command);
    EXPECT_EQ(errorOf(command), QString());
    // The exit signal must not come before the answer, since quitting first could lose it. One
    // turn of the event loop then brings it.
    EXPECT_EQ(trace.events, std::vector<std::string>{"result"});
    QCoreApplication::processEvents();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"result", "exit"}));
}

// ---- Account ----------------------------------------------------------------------------------------------------

QJsonObject loginAnswer(QString const& token)
{
    // The answer of a successful sign-in: a status, and a data object with the token and the
    // nickname.
    return {{"status", "success"}, {"data", QJsonObject{{"access_token", token}, {"nickname", "ann"}}}};
}

// Gives 0 when signed in, 1 when signed out and 2 while a sign-in is under way. -1 means that the
// payload was missing and equals none of these, so comparisons fail instead of reading a null
// pointer.
int authorizationState()
{
    auto const result = payload<core::api::results::AuthorizationState>(make<GetAuthorizationState>());
    return result ? result->status() : -1;
}

// Counts just the authorize requests, so other traffic of the web client does not disturb the
// numbers.
size_t signInRequests(test_support::WebApiServer const& server)
{
    size_t count = 0;
    for (auto const& request : server.requests())
        count += request.command() == QStringLiteral("authorize") ? 1 : 0;
    return count;
}

TEST(Account, SignInAndOutThroughTheWebClient)
{
    test_support::WebApiServer server;
    // The answer is set up before any command is sent, so the sign-in finds it waiting.
    server.answer(QStringLiteral("authorize"), loginAnswer(QStringLiteral("TOKEN-API-1")));
    Client* const client = engine()->webClient();
    // Requests left over from earlier use of the shared engine have to be finished first, or they
    // would mix with those of this test.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return client->queue()->isEmpty(); }));
    ASSERT_EQ(authorizationState(), 1);

    EXPECT_EQ(errorOf(make<Logout>()), QString()) << "nobody signed in";
    EXPECT_EQ(authorizationState(), 1);

    QString const ann = QStringLiteral("ann@example.com");
    EXPECT_EQ(errorOf(make<Login>(ann, QStringLiteral("pw"))), QString());
    // The state goes from 1 to 2 as soon as the login is accepted, and to 0 only when the server's
    // answer has been handled by the event loop.
    EXPECT_EQ(authorizationState(), 2) << "the answer does not wait for the web service";
    // A sign-out cannot overtake a sign-in on its way.
    EXPECT_EQ(errorOf(make<Logout>()), QStringLiteral("internal error"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return authorizationState() == 0; }));
    EXPECT_EQ(signInRequests(server), 1u);
    EXPECT_EQ(client->lastUsernameUsedToLogin(), ann);

    EXPECT_EQ(errorOf(make<Login>(ann, QStringLiteral("pw"))), QString()) << "signed in already";
    // The refusal is decided from the account in use: the same name again is a success with
    // nothing to do, a different name is an error until the first has signed out.
    EXPECT_EQ(errorOf(make<Login>(QStringLiteral("bo@example.com"), QStringLiteral("pw"))),
              QStringLiteral("internal error"))
        << "another account while one is signed in";
    // A request sent by mistake would need a moment to arrive, so the count is read after a pause.
    QTest::qWait(200);
    EXPECT_EQ(signInRequests(server), 1u) << "neither sent anything";
    EXPECT_EQ(authorizationState(), 0);

    EXPECT_EQ(errorOf(make<Logout>()), QString());
    EXPECT_EQ(authorizationState(), 1) << "signed out at once";
    // The queue is emptied while the local server still exists, so no request is left waiting for
    // it when the test ends.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return client->queue()->isEmpty(); }));
}

} // namespace application_commands_test
