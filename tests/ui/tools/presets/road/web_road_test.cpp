// The road of a new user for the entries whose source lives behind a server or an office program: "YouTube URL",
// its address typed into the web video dialog against a resolver of the test's own and streams served by nginx,
// and "PowerPoint", a presentation made here chosen in the file dialog and converted by LibreOffice. The picture
// shows in the composed live frame and in what gst-launch-1.0 reads from the virtual camera.

#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/source/presentation_source.h"
#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/presentation_fixtures.h"
#include "tests/support/shared_fixture.h"
#include "tests/ui/tools/presets/road/road_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/youtube/dialog.h"
#include "ui/main/main_window.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <filesystem>
#include <fstream>

VZ_USE_TEST_MAIN(interface_application);

// A namespace of its own: the road's sources may be compiled together.
namespace web_road_test {

using namespace source_road_test;
namespace movies = test_support::movie_files;
using web_video_servers::Streams;

namespace {

// The number a numbered movie's picture carries, whether the picture fills the frame or sits centred in it with
// the 4:3 shape of the test's streams.
std::optional<int> movieNumber(QImage const& picture)
{
    if (picture.isNull())
        return std::nullopt;
    int number = movies::frameNumber(picture);
    if (number < 0) {
        int const width = picture.height() * 4 / 3;
        number = movies::frameNumber(picture.copy((picture.width() - width) / 2, 0, width, picture.height()));
    }
    return number >= 0 ? std::optional<int>(number) : std::nullopt;
}

Look numberedMovie()
{
    return [](QImage const& picture, int) {
        return movieNumber(picture) ? QString() : QStringLiteral("no numbered movie picture");
    };
}

QByteArray pngOf(QSize const& size, QColor const& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The web video dialog's pages, by the ids its stack gives them.
constexpr int errorPage = 2;
constexpr int infoPage = 3;

// The web video dialog on show, wherever its host put it.
ui::dialogs::youtube::Dialog* shownWebVideoDialog()
{
    for (QWidget* const widget : QApplication::allWidgets()) {
        if (auto* const dialog = qobject_cast<ui::dialogs::youtube::Dialog*>(widget)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

} // namespace

class WebRoad : public SourceRoad
{
protected:
    // Opens the menu with the real pointer and lets the step choose an entry whose dialog is left without a
    // source; the layer then plays on what it played, and its picture still looks so.
    void chooseNothing(std::function<void(QMenu*)> const& choose, Look const& look, int tolerance)
    {
        std::vector<int> const before = layer->player()->playlist()->orderedIdentifiers();
        auto const playing = layer->player()->currentSource();
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(playing);
        Menus::whenMenuOpens(choose);
        QPoint const button = addSource->mapToGlobal(addSource->rect().center());
        ASSERT_TRUE(
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                                      QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")}));
        test_support::InterfaceEngine::settle(300);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(box->layerCount(), 1) << "no layer was added";
        EXPECT_EQ(layer->player()->playlist()->orderedIdentifiers(), before) << "the playlist is as it was";
        EXPECT_EQ(layer->player()->currentSource(), playing) << "the layer plays on what it played";
        QString seen;
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                QImage const frame = liveFrame();
                seen = frame.isNull() ? QStringLiteral("no live frame") : look(frame, tolerance);
                return seen.isEmpty();
            },
            5000))
            << "live frame: " << seen.toStdString();
    }
};

// The web video entry: the dialog is hosted by the main window, so the desktop holds one, off the header and the
// spots the checks look at (nothing here captures the screen).
class RoadWebVideo : public WebRoad
{
protected:
    void SetUp() override
    {
        WebRoad::SetUp();
        if (HasFatalFailure())
            return;
        mainWindow = ui::main::MainWindow::createDialogHost();
        mainWindow->windowWidget()->setGeometry(40, 360, 800, 560);
        mainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->windowWidget()));
        servers = std::make_unique<web_video_servers::WebVideoServers>();
    }

    void TearDown() override
    {
        // A lookup a dialog left running ends soon after the dialog went; none may outlive the servers.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        mainWindow.reset();
        // Every source playing a stream goes before the servers do.
        if (layer)
            layer->player()->playlist()->clear();
        test_support::InterfaceEngine::settle(50);
        servers.reset();
        WebRoad::TearDown();
    }

    // Points the resolver at a video of one stream, tag 18, with a thumbnail the dialog shows.
    void answerWithStream(std::string const& stream)
    {
        std::filesystem::path const thumbnail = servers->nginx.root() / "thumbs" / "video.png";
        std::filesystem::create_directories(thumbnail.parent_path());
        QByteArray const bytes = pngOf(QSize(160, 90), QColor(30, 140, 60));
        std::ofstream(thumbnail, std::ios::binary).write(bytes.constData(), bytes.size());
        QJsonObject const answer{
            {"duration", 60},
            {"title", "A test video"},
            {"description", "A numbered movie"},
            {"thumbnailUrl", QString::fromStdString(servers->streamUrl("/thumbs/video.png"))},
            {"streams",
             QJsonArray{QJsonObject{{"itag", 18}, {"url", QString::fromStdString(servers->streamUrl(stream))}}}},
        };
        servers->answerText(QJsonDocument(answer).toJson().toStdString());
    }

    enum class Answer
    {
        // Once the video's info shows: Return, which accepts on that page only, or a click on OK.
        returnKey,
        okButton,
        // Once the error page shows: Escape.
        escapeOnError,
    };

    // Answers the web video dialog the next choice opens as a person does: the address typed into the field once
    // it holds the keyboard, then the answer, once the page it needs shows after the lookup (the error page also
    // shows while the address is typed, before it is whole). The dialog's window as it showed that page is kept as
    // a picture under the name.
    void answerWebVideoDialog(QString const& address, Answer answer, QString const& name)
    {
        std::size_t const lookups = servers->askedPages().size() + 1;
        web_video_servers::WebVideoServers* const resolver = servers.get();
        auto const lookedUp = [resolver, lookups] { return resolver->askedPages().size() >= lookups; };
        auto* const timer = new QTimer();
        timer->setInterval(50);
        auto const started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(timer, &QTimer::timeout, timer, [timer, address, answer, name, started, lookedUp] {
            QPointer<ui::dialogs::youtube::Dialog> const dialog(shownWebVideoDialog());
            if (!dialog) {
                // A dialog whose host is not on screen waits unseen: it is answered, so that the test fails and
                // goes on.
                if (started->elapsed() > 15000) {
                    timer->stop();
                    timer->deleteLater();
                    ADD_FAILURE() << "no web video dialog showed";
                    for (QWidget* const widget : QApplication::allWidgets()) {
                        if (auto* const unseen = qobject_cast<ui::dialogs::youtube::Dialog*>(widget))
                            unseen->reject();
                    }
                }
                return;
            }
            timer->stop();
            timer->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog->window()));
            auto* const field = dialog->findChild<ui::controls::LineEdit*>();
            auto* const buttons = dialog->findChild<ui::common::DialogButtons*>();
            auto* const pages = dialog->findChild<ui::controls::StackedWidget*>();
            if (!field || !buttons || !pages) {
                ADD_FAILURE() << "the dialog lacks its field, its buttons or its pages";
                dialog->reject();
                return;
            }
            EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return dialog && field->hasFocus(); }, 5000))
                << "the address field takes the keyboard";
            EXPECT_TRUE(test_support::runXdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), address}));
            bool const onError = answer == Answer::escapeOnError;
            bool const reached = test_support::eventuallyRunningEvents(
                [&] {
                    return dialog && lookedUp() &&
                           (onError ? pages->currentId() == errorPage && !buttons->isOkButtonEnabled()
                                    : pages->currentId() == infoPage && buttons->isOkButtonEnabled());
                },
                15000);
            EXPECT_TRUE(reached) << (onError ? "the error page never showed" : "the video's info never showed");
            if (!dialog)
                return;
            // The page slides in: its picture is kept once it stands.
            QTest::qWait(500);
            test_support::keepPicture(dialog->window()->grab().toImage(), name);
            switch (answer) {
            case Answer::returnKey:
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
                break;
            case Answer::okButton: {
                ui::controls::FlatButton* ok = nullptr;
                for (auto* const button : buttons->findChildren<ui::controls::FlatButton*>()) {
                    if (button->text() == QCoreApplication::translate("Mix", "OK"))
                        ok = button;
                }
                if (!ok) {
                    ADD_FAILURE() << "the dialog has no OK button";
                    dialog->reject();
                    return;
                }
                QPoint const at = ok->mapToGlobal(ok->rect().center());
                EXPECT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x() - 3),
                                                      QString::number(at.y()), QStringLiteral("mousemove"),
                                                      QString::number(at.x()), QString::number(at.y()),
                                                      QStringLiteral("click"), QStringLiteral("1")}));
                break;
            }
            case Answer::escapeOnError:
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
                break;
            }
            QTimer::singleShot(5000, [dialog] {
                if (dialog && dialog->isVisible()) {
                    ADD_FAILURE() << "the web video dialog stayed open";
                    dialog->reject();
                }
            });
        });
        timer->start();
    }

    std::unique_ptr<ui::main::MainWindow> mainWindow;
    std::unique_ptr<web_video_servers::WebVideoServers> servers;
};

class RoadSlides : public WebRoad
{
};

// "YouTube URL" with a progressive MP4 stream (accepted by Return) and then an HLS one (by a click on OK): the
// numbered movie shows and plays on in the live frame and in the camera's frames. Then an address whose lookup
// fails: the error page shows, Escape closes it, and the layer plays on what it played.
TEST_F(RoadWebVideo, AWebVideoOfEachStreamKindShowsAndPlays)
{
    startSoundServer();
    // An HLS stream of the long movie, so that it plays on for as long as the checks look.
    QString const hls = QString::fromStdString((servers->nginx.root() / "hls-long").string());
    movies::makeHls(hls, QString::fromStdString((servers->nginx.root() / (Streams::kLong + 1)).string()), 1.0);
    QString const address = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    struct Stream
    {
        char const* name;
        std::string path;
        Answer answer;
    };
    for (Stream const& stream : {Stream{"web video mp4", Streams::kLong, Answer::returnKey},
                                 Stream{"web video hls", "/hls-long/index.m3u8", Answer::okButton}}) {
        SCOPED_TRACE(stream.name);
        answerWithStream(stream.path);
        runOne({stream.name,
                info::Type::Youtube,
                {},
                [&](QMenu* menu) {
                    answerWebVideoDialog(address, stream.answer,
                                         QStringLiteral("road_%1_dialog").arg(stream.name).replace(' ', '_'));
                    choosePath(menu, {"YouTube URL"});
                },
                {},
                numberedMovie(),
                0});
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(numberClimbs([&] { return liveFrame(); }, movieNumber, 5))
            << "the movie plays on in the live frame";
        EXPECT_TRUE(numberClimbs([&] { return reader->latest(); }, movieNumber, 5))
            << "the movie plays on in the camera's frames";
        std::vector<std::string> const fetched = servers->fetchedMedia();
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), stream.path), fetched.end());
    }
    EXPECT_EQ(servers->askedPages().size(), 4u) << "one lookup by the dialog and one by the player, per video";

    SCOPED_TRACE("broken answer");
    servers->answerText("{\"streams\": [{\"itag\": 18,");
    chooseNothing(
        [&](QMenu* menu) {
            answerWebVideoDialog(address, Answer::escapeOnError, QStringLiteral("road_web_video_error"));
            choosePath(menu, {"YouTube URL"});
        },
        numberedMovie(), 0);
    EXPECT_EQ(servers->askedPages().size(), 5u);
}

// Without a main window to host it the dialog cannot show: the entry then opens nothing, leaves the layer as it
// was and gives the program back at once, instead of waiting on a dialog nobody can see.
TEST_F(RoadWebVideo, WithoutAMainWindowTheEntryShowsNothingAndAddsNothing)
{
    mainWindow.reset();
    ASSERT_EQ(ui::main::mainWindow(), nullptr);
    answerWithStream(Streams::kLong);
    bool dialogSeen = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch,
                     [&dialogSeen] { dialogSeen |= shownWebVideoDialog() != nullptr; });
    watch.start();
    QElapsedTimer clock;
    Menus::whenMenuOpens([&clock](QMenu* menu) {
        clock.start();
        choosePath(menu, {"YouTube URL"});
    });
    QPoint const button = addSource->mapToGlobal(addSource->rect().center());
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                                          QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return clock.isValid() && !QApplication::activePopupWidget(); }, 5000))
        << "the menu closes";
    test_support::InterfaceEngine::settle(500);
    EXPECT_LT(clock.elapsed(), 3000);
    watch.stop();
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(box->layerCount(), 1);
    EXPECT_TRUE(layer->player()->playlist()->orderedIdentifiers().empty());
    EXPECT_TRUE(servers->askedPages().empty()) << "nothing was looked up";
}

// "PowerPoint" with a deck of two slides made here, typed into the file dialog: once LibreOffice converted it, the
// first slide shows. Saved as PowerPoint's, the slide's text frame gets a filled box: on white, the box across the
// upper part of the slide from about 7 % to 79 % of its width and 13 % to 38 % of its height, and the dark line
// "Slide 1" in the box's top-left corner.
TEST_F(RoadSlides, APresentationsFirstSlideShows)
{
    QString const deck = fixtures + QStringLiteral("/talk.odp");
    ASSERT_TRUE(test_support::writeTestPresentation(deck, 2));
    // The entry takes PowerPoint's and Keynote's files: the deck is saved as one by LibreOffice, once per build tree
    // (the entry's own conversion of it still runs every time).
    std::filesystem::path const support = std::filesystem::path(__FILE__).parent_path() / "../../../../support";
    test_support::FixtureRecipe recipe;
    recipe.name = "road-talk-pptx";
    recipe.commands = "writeTestPresentation(talk.odp, 2 slides)\nsoffice --headless --convert-to pptx talk.odp\n";
    recipe.inputs = {support / "presentation_fixtures.h", support / "presentation_fixtures.cpp"};
    std::filesystem::path const made = test_support::sharedFixture(recipe, [](std::filesystem::path const& folder) {
        QString const where = QString::fromStdString(folder.string());
        QString const odp = where + QStringLiteral("/talk.odp");
        if (!test_support::writeTestPresentation(odp, 2))
            throw std::runtime_error("the deck was not written");
        QProcess office;
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pptx"),
                      QStringLiteral("--outdir"), where, odp});
        bool const saved = office.waitForFinished(40000);
        if (!saved)
            office.kill();
        office.waitForFinished(2000);
        if (!saved || office.exitCode() != 0 || !QFile::exists(where + QStringLiteral("/talk.pptx")))
            throw std::runtime_error("LibreOffice did not save the deck: " +
                                     office.readAllStandardError().toStdString());
    });
    QString const pptx = fixtures + QStringLiteral("/talk.pptx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString((made / "talk.pptx").string()), pptx));
    ASSERT_TRUE(QFile::exists(pptx));

    QRgb const black = qRgb(0, 0, 0);
    Look const slide =
        all({share({0, 0.45, 1, 0.55}, white, 0.97), share({0, 0, 1, 0.1}, white, 0.97),
             share({0.2, 0.22, 0.5, 0.12}, white, 0, 0.02), share({0.07, 0.13, 0.1, 0.05}, black, 0.03, 0.4)});
    run({{"powerpoint",
          info::Type::Presentation,
          {},
          [this](QMenu* menu) {
              answerFileDialog(QStringLiteral("ui/open_presentation_detection"), QStringLiteral("talk.pptx"));
              choosePath(menu, {"PowerPoint"});
          },
          [this] {
              auto const source = layer->player()->currentSource().dynamicCast<core::video::source::Presentation>();
              ASSERT_TRUE(source);
              EXPECT_TRUE(test_support::eventuallyRunningEvents(
                  [&] { return source->state() != core::video::source::Source::Loading; }, 40000));
              ASSERT_EQ(source->state(), core::video::source::Source::Ready) << "the deck was converted";
              ASSERT_NE(source->control(), nullptr);
              EXPECT_EQ(source->control()->slideCount(), 2);
              EXPECT_EQ(source->control()->currentSlideNumber(), 0);
          },
          slide,
          12}});
    if (HasFatalFailure())
        return;

    // The OpenDocument deck itself is of no kind the entry takes: choosing it changes nothing.
    SCOPED_TRACE("a file of another kind");
    chooseNothing(
        [this](QMenu* menu) {
            answerFileDialog(QStringLiteral("ui/open_presentation_detection"), QStringLiteral("talk.odp"));
            choosePath(menu, {"PowerPoint"});
        },
        slide, 12);
}

} // namespace web_road_test
