// The source row: shown for the kinds it can swap and hidden for the others, its menus and dialogs, and the swap
// reaching the layer's playlist and the composed frame.

#include "libcore/misc/colors.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layer_settings_fixture::LayerSettingsTest;
using Kind = core::video::source::info::Type;
using video_panel_fixture::MenuWatch;

// Adds synthetic cameras to the layer settings fixture, and helpers that work the source row with
// pointer and keyboard input. The tests then read the outcome back from layers() rather than from
// the widgets that were clicked.
class LayerSettingsSource : public LayerSettingsTest
{
protected:
    void SetUp() override
    {
        // Synthetic capture is switched on and reset before the base set-up, so whatever that
        // set-up starts already runs with it.
        platform::capture::synthetic::setEnabled(true);
        platform::capture::synthetic::reset();
        LayerSettingsTest::SetUp();
    }

    void TearDown() override
    {
        // The reverse order of SetUp: the base is taken down while synthetic capture is still on.
        // The switch is then turned off so that it does not carry over into the next test of the
        // same process.
        LayerSettingsTest::TearDown();
        platform::capture::synthetic::reset();
        platform::capture::synthetic::setEnabled(false);
    }

    // Makes the choice the layer's single source and returns once both the layer and the row
    // report its kind. The row is checked as well because the tests go on to read or click it. A
    // failed ASSERT leaves this helper but not the test that called it.
    void place(core::facade::SourceChoice const& choice)
    {
        ASSERT_TRUE(layers().placeSources(layerId, {choice}));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            auto const info = layers().layer(layerId);
            return info && info->kind == choice.kind && sourceRow()->sourceInfo().type == choice.kind;
        })) << "the row does not show the new kind";
        // When the layer already had the same kind, as in an image placed over an image, the
        // condition above can hold at the first look. This pause then gives the row its time to
        // catch up.
        settle(100);
    }

    // Fields other than kind and id keep their defaults, so a Blank choice gets its colour from
    // the caller afterwards.
    static core::facade::SourceChoice choiceOf(Kind kind, QString const& id = QString())
    {
        core::facade::SourceChoice choice;
        choice.kind = kind;
        choice.id = id;
        return choice;
    }

    // Clicks the row; `inMenu` runs inside the menu that opens and is given its entries' texts.
    void clickRowWithMenu(std::function<void(QMenu*, QStringList const&)> const& inMenu)
    {
        // The watch is made before the click so that it is already waiting when the menu appears.
        // Its callback also has to get the menu closed, which chooseEntry does by choosing an
        // entry or, if there is none, by closing the menu.
        MenuWatch const watch([&](QMenu* menu) {
            // Gives the popup time to settle on the screen before its entries' positions are used
            // for a click.
            QTest::qWait(200);
            QStringList texts;
            // Separators are left out so that the texts can be compared directly with a plain list
            // of names.
            for (QAction* const action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            inMenu(menu, texts);
        });
        click(sourceRow());
        // Both parts matter: the menu was seen, and no popup is left. A callback that leaves the
        // menu open therefore also ends here after 10 seconds.
        ASSERT_TRUE(
            video_panel_fixture::waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }, 10000))
            << "no menu opened";
        settle(100);
    }

    // Clicks the entry with the pointer instead of triggering its action, so the menu's own mouse
    // handling is covered too. A missing entry is recorded as a failure and the menu is closed,
    // which lets the wait in clickRowWithMenu end.
    static void chooseEntry(QMenu* menu, QString const& text)
    {
        for (QAction* const action : menu->actions())
            if (action->text() == text) {
                // actionGeometry is in the menu's own coordinates, so the centre is mapped to the
                // screen before the click.
                ASSERT_TRUE(video_panel_fixture::clickAt(menu->mapToGlobal(menu->actionGeometry(action).center())));
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
        menu->close();
    }

    // Answers the next file dialog as a person does: goes into the files' folder, types the names and presses
    // Return, or Escape for none.
    void answerFileDialog(QStringList const& paths)
    {
        // The function holds itself weakly, since a strong reference would form a cycle and keep
        // it alive for good. The pending timer owns it instead: each look that finds no dialog
        // hands a strong reference to the next timer, and the look that finds one sets no further
        // timer for itself, so the function is freed afterwards.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [paths, self = std::weak_ptr<std::function<void()>>(poll)] {
            // Looks again every 50 ms, with no limit on the number of looks, until a visible file
            // dialog is the active modal widget.
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                QTimer::singleShot(50, [again = self.lock()] {
                    if (again)
                        (*again)();
                });
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // The keys below go to whichever window has the keyboard focus, so the dialog gets a
            // moment to take it.
            QTest::qWait(200);
            if (paths.isEmpty()) {
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
                return;
            }
            // The way from the dialog's folder to the files. With the dialog in the home folder it
            // is "media", so "media/" is typed and entered; with the dialog already in "media" it
            // is "." and the step is skipped. Only the first path is looked at, so the files of
            // one call must share a folder.
            QString const way = QDir(dialog->directory()).relativeFilePath(QFileInfo(paths.first()).absolutePath());
            if (!way.isEmpty() && way != QStringLiteral(".")) {
                EXPECT_TRUE(test_support::runXdotool(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), way + QLatin1Char('/')}));
                EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
                QTest::qWait(200);
            }
            // The file name field takes several names when each is in quotes, for example
            // "a-first.png" "b-second.png" "c-clip.mp4". The names carry no folder, which is why
            // the dialog had to be brought to the right one first.
            QStringList quoted;
            for (QString const& path : paths)
                quoted << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("End")}));
            EXPECT_TRUE(test_support::runXdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("5"), quoted.join(QLatin1Char(' '))}));
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
            // If the dialog is still open after 3 seconds, it is rejected so that its loop ends
            // and the test fails on its own checks instead of hanging. The QPointer turns null
            // when the dialog has been destroyed by then.
            QPointer<QFileDialog> const answered(dialog);
            QTimer::singleShot(3000, [answered] {
                if (answered && answered->isVisible())
                    answered->reject();
            });
        };
        // The first look waits for the event loop, so this function returns at once and must be
        // called before the click that opens the dialog. The looking then goes on inside the
        // dialog's own loop.
        QTimer::singleShot(0, [poll] { (*poll)(); });
    }

    // The files live in the home folder's "media", where the dialog starts from.
    QString mediaFile(QString const& name) const
    {
        QString const dir = QDir::homePath() + QStringLiteral("/media");
        // mkpath also succeeds when the folder exists, so each call can ask for it.
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    // Writes a 32 by 18 picture of one colour. The file format follows from the name's suffix, so
    // the name must end in one that QImage can write.
    QString picture(QString const& name, QColor const& colour) const
    {
        QString const path = mediaFile(name);
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Has ffmpeg, which must be on the PATH, write its test pattern for one second at 10 frames a
    // second, so ten frames of 64 by 36. The -y lets it overwrite an earlier file without asking,
    // as a question would stall the run until the 30 second limit.
    QString movie(QString const& name) const
    {
        QString const path = mediaFile(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x36:rate=10"),
                      QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      path});
        EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().data();
        return path;
    }

    // The kinds come in playlist order, so one comparison checks the number of items, their kinds
    // and their order.
    QList<Kind> playlistKinds() const
    {
        QList<Kind> kinds;
        for (core::facade::PlaylistItem const& item : layers().playlist(layerId))
            kinds << item.kind;
        return kinds;
    }
};

// The row shows for the seven kinds it can swap and stays hidden for a desktop capture; NDI and IP cameras, which
// need senders and configured cameras this test has not, are of the kinds it cannot swap.
TEST_F(LayerSettingsSource, ShowsOnlyForTheKindsItSwaps)
{
    auto* const row = part<QWidget>("layerSettingsSource");
    // One source and what the row should make of it. The title is compared for hidden rows too:
    // the whole desktop expects "Desktop" although the row is not shown.
    struct Case
    {
        char const* name;
        core::facade::SourceChoice choice;
        bool shown;
        QString title;
    };
    core::facade::SourceChoice colour = choiceOf(Kind::Blank);
    colour.color = Qt::darkGreen;
    QString const pdf = mediaFile(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4PortraitPoints}));
    // value(0) of an empty list gives a default entry with an empty id, so a run without cameras
    // stops at the next check instead of reading past the list.
    QString const camera = core()->sources().cameras().value(0).deviceId;
    ASSERT_FALSE(camera.isEmpty()) << "no synthetic camera";
    // The cases run one after another on the same layer. The hidden one comes last, so the row has
    // to go from shown to hidden and not merely start out hidden.
    std::vector<Case> const cases{
        {"picture", choiceOf(Kind::Image, picturePath()), true, QStringLiteral("Images & Videos")},
        {"colour", colour, true, QStringLiteral("Color Source")},
        {"camera", choiceOf(Kind::Camera, camera), true, QStringLiteral("Cameras")},
        {"pdf", choiceOf(Kind::Pdf, pdf), true, QStringLiteral("PDF")},
        {"whole desktop", choiceOf(Kind::FullScreen), false, QStringLiteral("Desktop")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.choice);
        EXPECT_EQ(row->isVisible(), c.shown);
        EXPECT_EQ(sourceRow()->kindTitle(), c.title);
        EXPECT_EQ(sourceRow()->nameText(), layers().layer(layerId)->name);
    }
    // These kinds are put to isTypeSupported directly, without placing a source of that kind.
    for (Kind const kind : {Kind::NDI, Kind::IpCamera, Kind::Screen, Kind::Application, Kind::CustomArea,
                            Kind::CursorArea, Kind::WebSource, Kind::PocketStage})
        EXPECT_FALSE(ui::tools::layer_settings::SourceWidget::isTypeSupported(kind)) << int(kind);
}

// The colour menu lists the built-in colours in order with their strip icons; the one chosen is what the frame shows,
// to the exact pixel.
TEST_F(LayerSettingsSource, TheColourMenuSwapsTheColour)
{
    core::facade::SourceChoice colour = choiceOf(Kind::Blank);
    colour.color = QColor(10, 20, 30);
    place(colour);
    auto const& colours = core::misc::embedColors();
    // The entry at index 2 is the one chosen below, so the list needs at least three colours.
    ASSERT_GE(colours.size(), 3);
    QStringList expected;
    // Each pair holds the colour first and its name second; the names are what the menu shows.
    for (auto const& named : colours)
        expected << named.second;
    clickRowWithMenu([&](QMenu* menu, QStringList const& texts) {
        EXPECT_EQ(texts, expected);
        test_support::keepWidgetPicture(*menu, QStringLiteral("source_colour_menu"));
        chooseEntry(menu, colours[2].second);
    });
    QColor const wanted = colours[2].first;
    // Reads the pixel at the layer's centre. The geometry is in fractions of the frame, so a
    // centre at 0.5 in a frame 1920 wide gives column 960. A null frame is ruled out before any
    // pixel is read, and rgb() leaves the alpha out of the comparison.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        QImage const frame = settledFrame();
        QRectF const g = layerGeometry();
        return !frame.isNull() &&
               frame.pixelColor(int(g.center().x() * frame.width()), int(g.center().y() * frame.height())).rgb() ==
                   wanted.rgb();
    })) << "the frame does not show "
        << wanted.name().toStdString();
    // A single item shows that the colour replaced the old source and was not added after it.
    QList<core::facade::PlaylistItem> const items = layers().playlist(layerId);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, Kind::Blank);
    EXPECT_EQ(items[0].color.rgb(), wanted.rgb());
}

// With cameras, the menu lists their names and the one chosen replaces the camera; with none, a click opens
// nothing and a right click never opens a menu.
TEST_F(LayerSettingsSource, TheCameraMenuSwapsTheCamera)
{
    // Added before the list of cameras is read, so that there is a second camera to change to.
    ASSERT_TRUE(platform::capture::synthetic::addDevice("Studio Cam", "studio-cam",
                                                        platform::capture::synthetic::defaultFormats()));
    QList<core::facade::CameraSource> const cameras = core()->sources().cameras();
    ASSERT_GE(cameras.size(), 2);
    place(choiceOf(Kind::Camera, cameras[0].deviceId));
    QStringList names;
    for (auto const& camera : cameras)
        names << camera.name;
    clickRowWithMenu([&](QMenu* menu, QStringList const& texts) {
        EXPECT_EQ(texts, names);
        chooseEntry(menu, QStringLiteral("Studio Cam"));
    });
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QList<core::facade::PlaylistItem> const items = layers().playlist(layerId);
        return items.size() == 1 && items[0].kind == Kind::Camera &&
               items[0].name.contains(QStringLiteral("Studio Cam"));
    })) << layers().layer(layerId)->name.toStdString();

    // A right click: no menu.
    QTimer probe;
    bool opened = false;
    // The flag stays set once a tick has seen a popup, so a menu that has closed again by the end
    // of the wait still counts. The probe runs on through the left click further down, and the
    // flag is not cleared in between.
    QObject::connect(&probe, &QTimer::timeout, [&] { opened = opened || QApplication::activePopupWidget(); });
    probe.start(20);
    ASSERT_TRUE(video_panel_fixture::clickAt(sourceRow()->mapToGlobal(sourceRow()->rect().center()), 3));
    settle(500);
    EXPECT_FALSE(opened);

    // No camera at all: a left click opens nothing.
    platform::capture::synthetic::setEnabled(false);
    // Guards the step below: with a camera still in the list, the left click would have something
    // to offer.
    ASSERT_TRUE(core()->sources().cameras().isEmpty());
    click(sourceRow());
    settle(500);
    EXPECT_FALSE(opened);
    // The layer keeps its item even though the camera behind it is no longer listed.
    EXPECT_EQ(layers().playlist(layerId).size(), 1);
}

// Two pictures and a movie chosen in the media dialog become the playlist in that order and play; a cancelled
// dialog leaves the layer as it was. A PDF layer takes another document, and a slides layer other slides, the same
// way.
TEST_F(LayerSettingsSource, TheFileDialogsSwapPicturesMoviesAndDocuments)
{
    place(choiceOf(Kind::Image, picturePath()));
    QString const first = picture(QStringLiteral("a-first.png"), QColor(250, 0, 0));
    QString const second = picture(QStringLiteral("b-second.png"), QColor(0, 250, 0));
    QString const clip = movie(QStringLiteral("c-clip.mp4"));

    // Arranged before the click, because the dialog may hold the click until it is answered. The
    // empty list stands for Escape.
    answerFileDialog({});
    click(sourceRow());
    settle(300);
    EXPECT_EQ(playlistKinds(), (QList<Kind>{Kind::Image}));
    // Kind and number alone would not notice another picture in its place, so the path is compared
    // as well.
    EXPECT_EQ(layers().playlist(layerId).value(0).file, picturePath());

    answerFileDialog({first, second, clip});
    click(sourceRow());
    // The count goes from one to three when the swap arrives. The 10 seconds leave room for the
    // typing and for the 3 second fallback that closes a stuck dialog.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layers().playlist(layerId).size() == 3; }, 10000));
    // The dialog was given nothing but file names, so the last kind shows that the clip was told
    // apart from the pictures.
    EXPECT_EQ(playlistKinds(), (QList<Kind>{Kind::Image, Kind::Image, Kind::Movie}));
    QStringList files;
    for (auto const& item : layers().playlist(layerId))
        files << item.file;
    EXPECT_EQ(files, (QStringList{first, second, clip}));
    EXPECT_FALSE(layers().layer(layerId)->paused) << "the new playlist does not play";

    QString const pdf = mediaFile(QStringLiteral("first.pdf"));
    QString const other = mediaFile(QStringLiteral("other.pdf"));
    ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4PortraitPoints}));
    ASSERT_TRUE(test_support::writeTestPdf(other, {test_support::a4LandscapePoints, test_support::a4PortraitPoints}));
    place(choiceOf(Kind::Pdf, pdf));
    answerFileDialog({other});
    click(sourceRow());
    // Both documents give a playlist of one PDF, so kind and count are the same before and after.
    // The name is what tells that the swap has happened.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return layers().layer(layerId)->name.endsWith(QStringLiteral("other.pdf")); }, 10000))
        << layers().layer(layerId)->name.toStdString();
    EXPECT_EQ(playlistKinds(), (QList<Kind>{Kind::Pdf}));

    // Slides: the presentation file is never converted here (the entry names an office program that does not
    // exist), but the layer plays the one chosen.
    QString const slides = mediaFile(QStringLiteral("first.pptx"));
    QString const otherSlides = mediaFile(QStringLiteral("second.pptx"));
    for (QString const& path : {slides, otherSlides}) {
        // The file is closed at the end of each pass, so its contents are written out before the
        // layer is given the path.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("PK not really a presentation");
    }
    place(choiceOf(Kind::Presentation, slides));
    answerFileDialog({otherSlides});
    click(sourceRow());
    // As with the documents, the old and new playlists agree in kind and count, and the name
    // decides.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QList<core::facade::PlaylistItem> const items = layers().playlist(layerId);
        return items.size() == 1 && items[0].kind == Kind::Presentation &&
               items[0].name.contains(QStringLiteral("second"));
    })) << layers().layer(layerId)->name.toStdString();
}

} // namespace
