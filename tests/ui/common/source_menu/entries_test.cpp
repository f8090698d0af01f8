// What each source entry hands back when a person chooses it: the dialogs it opens, filled by typed names, and the
// descriptors it builds; what a choice that yields nothing, and a device that went meanwhile, leave alone.

#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "core/facade/facades.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "tests/support/ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

namespace info = core::video::source::info;
namespace synthetic = platform::capture::synthetic;

// A choice as one line: its kind and the values the menu set. A display by the name the sources list it under.
QString describe(SourceChoice const& item, QList<core::facade::ScreenSource> const& screens)
{
    switch (item.kind) {
    case info::Type::Camera:
        return QStringLiteral("Camera:") + item.id;
    case info::Type::Image:
        return QStringLiteral("Image:") + item.id;
    case info::Type::Movie:
        return QStringLiteral("Movie:") + item.id;
    case info::Type::Pdf:
        return QStringLiteral("Pdf:") + item.id;
    case info::Type::Presentation:
        return QStringLiteral("Presentation:") + item.id;
    case info::Type::NDI:
        return QStringLiteral("NDI:") + item.id;
    case info::Type::IpCamera:
        return QStringLiteral("IpCamera:") + item.id;
    case info::Type::FullScreen:
        return QStringLiteral("FullScreen");
    case info::Type::Screen:
        for (auto const& screen : screens)
            if (std::uint64_t(screen.number) == item.number)
                return QStringLiteral("Screen:") + screen.name;
        return QStringLiteral("Screen #%1").arg(item.number);
    case info::Type::CursorArea:
        return QStringLiteral("CursorArea");
    case info::Type::Application:
        return QStringLiteral("Application:%1,%2,%3")
            .arg(item.number)
            .arg(item.byArea ? "area" : "window")
            .arg(item.title);
    case info::Type::Blank:
        return QStringLiteral("Blank:") + item.color.name(QColor::HexArgb);
    default:
        return QStringLiteral("Kind %1").arg(int(item.kind));
    }
}

class Entries : public SourceMenuTest
{
protected:
    void SetUp() override
    {
        SourceMenuTest::SetUp();
        box = liveBox();
        QList<LayerPtr> const layers = layersOf(box, 2);
        layer = layers.last();
        // The first start gives the live scene's first layer the first camera, which would capture and convert
        // its frames all through the test: the entries hand their sources to the second layer and look at no
        // picture.
        layers.first()->player()->playlist()->clear();
        settle();
        files = QDir::homePath() + QStringLiteral("/chosen");
        QDir().mkpath(files);
        QSettings().remove(QStringLiteral("ui/open_media_folder"));
        QSettings().remove(QStringLiteral("ui/open_pdf_folder"));
        QSettings().remove(QStringLiteral("ui/open_presentation_detection"));
    }

    void TearDown() override
    {
        heard.reset();
        layer.reset();
        SourceMenuTest::TearDown();
    }

    // A menu as the presets panel opens it: the layer as content; without the facades for an opener that has none.
    std::unique_ptr<SourceMenu> open(bool force = false, bool withFacades = true)
    {
        auto menu = std::make_unique<SourceMenu>(withFacades ? core() : nullptr, force, true, true, ids(box, layer),
                                                 QVariant::fromValue(layer), services(), nullptr);
        heard = std::make_unique<Heard>(*menu);
        return menu;
    }

    // Every emission's descriptors, one line each, emissions apart by "|".
    QStringList received() const
    {
        QStringList lines;
        for (auto const& emission : heard->sources) {
            if (!lines.isEmpty())
                lines << QStringLiteral("|");
            for (SourceChoice const& item : emission)
                lines << describe(item, core()->sources().screens());
        }
        return lines;
    }

    QString file(QString const& name, QByteArray const& bytes = QByteArray("x")) const
    {
        QString const path = files + QLatin1Char('/') + name;
        if (name.endsWith(QStringLiteral(".png"))) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::green);
            EXPECT_TRUE(image.save(path));
        } else {
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        return path;
    }

    // Answers the next file dialog as a person does: types the names (quoted, several at once) and presses Return,
    // or Escape for none. `onAccept` runs as the dialog closes, before the menu sees the names.
    void answerFileDialog(QStringList const& names, std::function<void()> onAccept = {})
    {
        dialogSeen = false;
        // The poll holds itself only weakly, and each pending timer holds it: it goes once it has run its course.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, names, onAccept, self = std::weak_ptr<std::function<void()>>(poll)] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                QTimer::singleShot(50, [again = self.lock()] { (*again)(); });
                return;
            }
            dialogSeen = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(200);
            if (onAccept)
                QObject::connect(dialog, &QFileDialog::filesSelected, onAccept);
            if (names.isEmpty()) {
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
                return;
            }
            // Into the files' folder first, as a person goes there, then the names in it: the dialog takes typed
            // names of another folder only one at a time. The way is typed from the folder the dialog shows (the
            // home folder, where the files' folder is), so that the dialog's completer lists no folder on the
            // way: a whole path from the root would have it read every entry of the system's temporary folder.
            QString const folder = QFileInfo(names.first()).absolutePath();
            QString const way = QDir(dialog->directory()).relativeFilePath(folder);
            if (!way.isEmpty()) {
                EXPECT_TRUE(test_support::runXdotool(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), way + QLatin1Char('/')}));
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
                QTest::qWait(200);
            }
            QStringList quoted;
            for (QString const& name : names)
                quoted << QLatin1Char('"') + QFileInfo(name).fileName() + QLatin1Char('"');
            // The first key after the dialog appears can reach the window before its name field has the focus.
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("End")}));
            EXPECT_TRUE(test_support::runXdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("5"), quoted.join(QLatin1Char(' '))}));
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
            // A dialog that refused the names stays open: close it so that the test ends.
            QPointer<QFileDialog> const answered(dialog);
            QTimer::singleShot(3000, [answered] {
                if (answered && answered->isVisible())
                    answered->reject();
            });
        };
        QTimer::singleShot(0, [poll] { (*poll)(); });
    }

    // As the menu does on a choice: its windows close, then the entry runs.
    static void chooseClosing(SourceMenu& menu, QStringList const& path)
    {
        main_menu_fixture::whileOpen(
            [&](QMenu*) {
                QAction* const entry = main_menu_fixture::entryAt(menu, path);
                ASSERT_NE(entry, nullptr) << path.join('/').toStdString();
                ASSERT_TRUE(entry->isEnabled()) << path.join('/').toStdString();
                while (QMenu* const window = main_menu_fixture::openMenuWindow())
                    window->hide();
                entry->trigger();
            },
            [&] { menu.exec(QPoint(200, 100)); });
        settle();
    }

    core::video::box::IBox* box = nullptr;
    LayerPtr layer;
    QString files;
    std::unique_ptr<Heard> heard;
    bool dialogSeen = false;
};

// Through the menu's own keys: the first entry is the camera, Return takes it.
TEST_F(Entries, ACameraChosenByKeysComesBackWithItsNameAndTheContent)
{
    synthetic::addDevice("Second Cam", "second-cam", synthetic::defaultFormats());
    auto menu = open();
    main_menu_fixture::whileOpen(
        [&](QMenu*) {
            EXPECT_TRUE(test_support::pressKeys({"Down", "Down", "Return"}));
        },
        [&] { menu->exec(QPoint(200, 100)); });
    settle();
    EXPECT_EQ(text(received()), text({"Camera:Second Cam"}));
    ASSERT_EQ(heard->contents.size(), 1);
    EXPECT_EQ(heard->contents.first().value<LayerPtr>(), layer);
}

TEST_F(Entries, ImagesAndVideosGiveOneDescriptorPerMediaFileInTheOrderChosen)
{
    QString const picture = file(QStringLiteral("a picture.png"));
    QString const notes = file(QStringLiteral("notes.txt"));
    QString const movie = file(QStringLiteral("clip.mp4"));
    auto menu = open();
    answerFileDialog({picture, notes, movie});
    chooseClosing(*menu, {"Images & Videos"});
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(text(received()), text({"Image:" + picture, "Movie:" + movie}));
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_media_folder")).toString(), files);
}

// A choice that yields no source would leave the layer's playlist cleared: it changes nothing instead.
TEST_F(Entries, AChoiceThatYieldsNoSourceEmitsNothing)
{
    struct Case
    {
        char const* what;
        QStringList path;
        QStringList names;
        bool renameFirstOnAccept;
    };
    QString const notes = file(QStringLiteral("notes.txt"));
    QString const picture = file(QStringLiteral("gone.png"));
    QString const slides = file(QStringLiteral("slides.pptx"));
    QString const pdf = file(QStringLiteral("pages.pdf"), "%PDF-1.4\n");
    Case const cases[] = {
        {"a text file as a medium", {"Images & Videos"}, {notes}, false},
        {"a picture renamed as the dialog closed", {"Images & Videos"}, {picture}, true},
        {"a presentation as a PDF", {"PDF"}, {slides}, false},
        {"a PDF as a presentation", {"PowerPoint"}, {pdf}, false},
        {"Images & Videos cancelled", {"Images & Videos"}, {}, false},
        {"PDF cancelled", {"PDF"}, {}, false},
        {"PowerPoint cancelled", {"PowerPoint"}, {}, false},
    };
    for (Case const& c : cases) {
        auto menu = open();
        QString const first = c.names.value(0);
        answerFileDialog(c.names, [&] {
            if (c.renameFirstOnAccept)
                QFile::rename(first, first + QStringLiteral(".moved"));
        });
        chooseClosing(*menu, c.path);
        EXPECT_TRUE(dialogSeen) << c.what;
        EXPECT_TRUE(heard->names.isEmpty()) << c.what << ": " << text(heard->names);
        if (c.renameFirstOnAccept)
            QFile::rename(first + QStringLiteral(".moved"), first);
    }
    // A cancelled dialog remembers no folder.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("ui/open_pdf_folder")) &&
                 QSettings().value(QStringLiteral("ui/open_pdf_folder")).toString() != files);
}

TEST_F(Entries, PdfAndPowerPointGiveTheirKindAndRememberTheirFolders)
{
    QString const pdf = file(QStringLiteral("pages.pdf"), "%PDF-1.4\n");
    QString const slides = file(QStringLiteral("slides.pptx"));
    {
        auto menu = open();
        answerFileDialog({pdf});
        chooseClosing(*menu, {"PDF"});
        EXPECT_EQ(text(received()), text({"Pdf:" + pdf}));
        EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_pdf_folder")).toString(), files);
    }
    {
        auto menu = open();
        answerFileDialog({slides});
        chooseClosing(*menu, {"PowerPoint"});
        EXPECT_EQ(text(received()), text({"Presentation:" + slides}));
        EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_presentation_detection")).toString(), files);
    }
}

TEST_F(Entries, TheNdiPlaceholderOpensTheHelpPageAndEmitsNothing)
{
    test_support::FakeBrowser const browser;
    auto menu = open();
    chooseClosing(*menu, {QStringLiteral("NDI® Input"), QStringLiteral("No NDI® Inputs found (?)")});
    EXPECT_TRUE(heard->names.isEmpty());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !browser.opened().isEmpty(); }));
    EXPECT_EQ(text(browser.opened()), core::misc::urls::ndiHelpPage().toStdString());
}

TEST_F(Entries, AnIpCameraComesBackByNameOnlyWhileItIsStillConfigured)
{
    auto* const cameras = core::settings::globalSettings()->ipcamera();
    for (char const* const name : {"Porch", "Garage"}) {
        core::settings::IPCameraDescriptor camera;
        camera.name = name;
        camera.url = QStringLiteral("rtsp://127.0.0.1:8554/") + name;
        ASSERT_TRUE(cameras->addCamera(camera));
    }
    {
        auto menu = open();
        chooseClosing(*menu, {"IP Cameras", "Garage"});
        EXPECT_EQ(text(received()), text({"IpCamera:Garage"}));
    }
    {
        // The first camera goes while the menu is open: "Garage" moves to index 0 and is still the one chosen.
        auto menu = open();
        cameras->removeCamera(QStringLiteral("Porch"));
        chooseClosing(*menu, {"IP Cameras", "Garage"});
        EXPECT_EQ(text(received()), text({"IpCamera:Garage"}));
    }
    {
        auto menu = open();
        cameras->removeCamera(QStringLiteral("Garage"));
        chooseClosing(*menu, {"IP Cameras", "Garage"});
        EXPECT_TRUE(heard->names.isEmpty()) << "a camera that is gone";
    }
}

TEST_F(Entries, DesktopAndColourEntriesEachGiveOneDescriptor)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.replaceAutomaticMonitor("LEFT-1", 0, 0, 640, 480, true));
    ASSERT_TRUE(x.setMonitor("RIGHT-2", 640, 0, 640, 480));
    x.sync();
    QString const second = [] {
        for (auto const& monitor : core::misc::monitor::enumerate())
            if (monitor.name.contains(QStringLiteral("RIGHT-2")))
                return monitor.name;
        return QString();
    }();
    ASSERT_FALSE(second.isEmpty());
    struct Case
    {
        QStringList path;
        QString expected;
    };
    auto const& colours = core::misc::embedColors();
    Case const cases[] = {
        {{"Desktop", "All displays"}, "FullScreen"},
        {{"Desktop", second}, "Screen:" + second},
        {{"Desktop", "Area under cursor"}, "CursorArea"},
        {{"Color Source", colours.at(0).second}, "Blank:" + colours.at(0).first.name(QColor::HexArgb)},
        {{"Color Source", colours.at(9).second}, "Blank:" + colours.at(9).first.name(QColor::HexArgb)},
        {{"Color Source", colours.last().second}, "Blank:" + colours.last().first.name(QColor::HexArgb)},
    };
    for (Case const& c : cases) {
        auto menu = open();
        chooseClosing(*menu, c.path);
        EXPECT_EQ(text(received()), text({c.expected})) << c.path.join('/').toStdString();
    }
    x.removeMonitor("RIGHT-2");
    x.sync();
}

TEST_F(Entries, AppWindowAndAppAreaDifferOnlyInCaptureByAreaAndAClosedWindowGivesNothing)
{
    QProcess clock;
    clock.start(QStringLiteral("xclock"), {QStringLiteral("-geometry"), QStringLiteral("160x160+50+50")});
    ASSERT_TRUE(clock.waitForStarted());
    core::misc::window::WindowInfo found;
    bool const listed = test_support::eventuallyRunningEvents([&] {
        for (auto const& window : core::misc::window::enumerate())
            if (window.caption.contains(QStringLiteral("xclock"))) {
                found = window;
                return true;
            }
        return false;
    });
    if (listed) {
        auto menu = open();
        chooseClosing(*menu, {"Desktop", "App Window", found.caption});
        QStringList const byWindow = received();
        auto second = open();
        chooseClosing(*second, {"Desktop", "App Area", found.caption});
        QStringList const byArea = received();
        QString const expected = QStringLiteral("Application:%1,%3,%2").arg(found.number).arg(found.caption);
        EXPECT_EQ(text(byWindow), text({expected.arg(QStringLiteral("window"))}));
        EXPECT_EQ(text(byArea), text({expected.arg(QStringLiteral("area"))}));
        auto third = open();
        clock.kill();
        clock.waitForFinished();
        EXPECT_TRUE(test_support::eventuallyRunningEvents([] {
            for (auto const& window : core::misc::window::enumerate())
                if (window.caption.contains(QStringLiteral("xclock")))
                    return false;
            return true;
        }));
        chooseClosing(*third, {"Desktop", "App Window", found.caption});
        EXPECT_TRUE(heard->names.isEmpty()) << "a window closed while the menu was open";
    }
    clock.kill();
    clock.waitForFinished();
    ASSERT_TRUE(listed) << "xclock never showed among the windows";
}

TEST_F(Entries, CaptureCursorTogglesTheSettingAndEmitsNothing)
{
    core::settings::Desktop* const desktop = core::settings::globalSettings()->desktop();
    desktop->enableCursorCapture(false);
    for (bool const after : {true, false}) {
        auto menu = open();
        chooseClosing(*menu, {"Desktop", "Capture cursor"});
        EXPECT_EQ(desktop->isCursorCaptureEnabled(), after);
        EXPECT_TRUE(heard->names.isEmpty());
    }
}

// Made without the facades, the menu still hands back the choices that need no engine to be made, and the entries
// that would act through the engine change nothing.
TEST_F(Entries, WithoutTheFacadesChoicesStillComeBackAndEngineEntriesDoNothing)
{
    auto* const desktop = core::settings::globalSettings()->desktop();
    desktop->enableCursorCapture(false);
    auto menu = open(true, false);
    chooseClosing(*menu, {"Desktop", "Capture cursor"});
    EXPECT_FALSE(desktop->isCursorCaptureEnabled());
    EXPECT_TRUE(heard->names.isEmpty());

    auto const& colours = core::misc::embedColors();
    menu = open(true, false);
    chooseClosing(*menu, {"Color Source", colours.at(1).second});
    EXPECT_EQ(text(received()), text({"Blank:" + colours.at(1).first.name(QColor::HexArgb)}));

    menu = open(true, false);
    chooseClosing(*menu, {"Clear layer"});
    EXPECT_EQ(text(heard->names), "clear") << "a request the opener carries out";
}

// The requests the opener carries out hand the content back and nothing else.
TEST_F(Entries, PlaylistClearAndPropertiesRequestsCarryTheContent)
{
    struct Case
    {
        QStringList path;
        bool playlistLayer;
        char const* signal;
    };
    Case const cases[] = {
        {{"Playlist", "Add new"}, false, "createPlaylist"},
        {{"Playlist", "Open Playlist"}, false, "openPlaylist"},
        {{"Playlist", "Playlist Settings"}, false, "playlistProperties"},
        {{"Playlist", "Save Playlist"}, true, "savePlaylist"},
        {{"Clear layer"}, false, "clear"},
    };
    for (Case const& c : cases) {
        layer->setAsPlaylist(c.playlistLayer);
        auto menu = open(true);
        chooseClosing(*menu, c.path);
        EXPECT_EQ(text(heard->names), c.signal) << c.path.join('/').toStdString();
        ASSERT_EQ(heard->contents.size(), 1);
        EXPECT_EQ(heard->contents.first().value<LayerPtr>(), layer);
    }
}

} // namespace source_menu_test
