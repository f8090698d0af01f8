#include "core/core/core.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/video/overlays/drag_source.h"
#include "tests/ui/video/paused_broadcast.h"
#include "tests/ui/video/sound_layer.h"
#include "ui/helpers/mime_types.h"
#include "ui/video/live_geometry.h"
#include "ui/video/live_renderer.h"
#include "ui/video/mouse_area.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The add-source mark's colours (overlays_resources/make_overlay_icons.py): grey, blue under the pointer.
bool markGrey(QRgb p)
{
    return qAbs(qRed(p) - 0x8c) < 30 && qAbs(qGreen(p) - 0x92) < 30 && qAbs(qBlue(p) - 0x9c) < 30;
}
bool markBlue(QRgb p)
{
    return qBlue(p) > 180 && qRed(p) < 120;
}

void xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    // The pointer's and keys' events reach this program while xdotool runs.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 15000)
        QTest::qWait(10);
    ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
}

QString n(int value)
{
    return QString::number(value);
}

// Another program that owns the X clipboard with bytes of the layer format until it is ended.
class ClipboardOwner
{
public:
    ClipboardOwner(QString const& file, QString const& type)
    {
        m_process.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", type, "-i", file});
        EXPECT_TRUE(m_process.waitForStarted(5000));
        // xclip owns the selection once it has read the file.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return QApplication::clipboard()->mimeData()->hasFormat(type); }, 10000));
    }
    ~ClipboardOwner()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

QStringList clipboardTargets()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"});
    // This program serves the answer: its events must run while xclip asks.
    QElapsedTimer clock;
    clock.start();
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 10000)
        QTest::qWait(10);
    return QString::fromUtf8(xclip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class LiveControlsTest : public layouts_fixture::LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        ASSERT_TRUE(live());
        // The scenes are stored in the home the suite's tests share: each starts from one full, empty layer.
        live()->setPipMode(core::video::pip::FreePip);
        while (live()->layerCount() > 1)
            live()->removeLayer(live()->layers().back());
        live()->setDefaultLayersGeometry();
        firstLayer()->player()->playlist()->clear();
        preview = std::make_unique<ui::video::LiveRenderer>(core(), test_support::uiServices());
        preview->setWindowFlags(Qt::FramelessWindowHint);
        preview->setGeometry(200, 100, 640, 400);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        settle(100);
        picture = ui::video::livePictureRect(preview->rect(), root->video()->frameSize());
    }

    void TearDown() override
    {
        preview.reset();
        LayoutsTest::TearDown();
    }

    core::video::box::IBox* live() const { return collection()->boxByID(collection()->liveBoxID()); }
    LayerPtr firstLayer() const { return live()->layers().front(); }

    // The picture's point at the given fractions, in the preview and on the screen.
    QPoint local(double x, double y) const
    {
        return picture.topLeft() + QPoint(int(x * picture.width()), int(y * picture.height()));
    }
    QPoint screen(double x, double y) const { return preview->mapToGlobal(local(x, y)); }

    QImage shot()
    {
        preview->repaint();
        return test_support::widgetPicture(*preview);
    }

    static void play(LayerPtr const& layer)
    {
        layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(20, 90, 40)));
        layer->player()->play();
    }

    // A click on the picture gives it the keyboard, as a person's would.
    void focusByClick(double x = 0.9, double y = 0.9)
    {
        QPoint const at = screen(x, y);
        xdotool({"mousemove", n(at.x()), n(at.y()), "click", "1"});
        settle(100);
        ASSERT_TRUE(preview->hasFocus());
    }

    std::unique_ptr<ui::video::LiveRenderer> preview;
    QRect picture;
};

// The overlay stack lies on the picture: the mouse area grown by the 16-point band, its rect() the picture.
TEST_F(LiveControlsTest, OverlaysLieOnThePicture)
{
    auto* const area = preview->findChild<ui::video::MouseArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->geometry(), picture.adjusted(-16, -16, 16, 16));
    EXPECT_EQ(area->rect().size(), picture.size());
    EXPECT_EQ(preview->focusPolicy(), Qt::ClickFocus);

    // The preview hands the same rectangle on every paint: an unchanged one leaves the overlays where they are.
    area->move(3, 4);
    preview->repaint();
    EXPECT_EQ(area->pos(), QPoint(3, 4));
    preview->resize(600, 400);
    settle(50);
    picture = ui::video::livePictureRect(preview->rect(), root->video()->frameSize());
    EXPECT_EQ(area->geometry(), picture.adjusted(-16, -16, 16, 16)) << "a new rectangle places them again";
}

// While the broadcasts are paused, the pause poster lies over the picture.
TEST_F(LiveControlsTest, PausePosterOverThePicture)
{
    // The poster's text is half-transparent white: lighter than anything of the empty picture and its mark.
    auto const whitePixels = [&](QImage const& image) {
        int count = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                QRgb const p = image.pixel(x, y);
                count += qRed(p) > 165 && qGreen(p) > 165 && qBlue(p) > 165;
            }
        return count;
    };
    test_support::moveCursorAway();
    core()->engine()->broadcaster()->enableStreaming(true);
    settle(100);
    EXPECT_LT(whitePixels(shot()), 20);
    {
        test_support::PausedBroadcast const held(*core()->engine()->broadcaster());
        ASSERT_TRUE(held.paused());
        settle(100);
        QImage const paused = shot();
        test_support::keepPicture(paused, QStringLiteral("live_pause_poster"));
        EXPECT_GT(whitePixels(paused), 50) << "the poster's text shows";
    }
}

// The first scene's empty layer shows the grey mark at the picture's centre; a full layer above it with a source
// covers it, so no mark is seen.
TEST_F(LiveControlsTest, MarksOnlyWhereNoLaterLayerCovers)
{
    test_support::moveCursorAway();
    EXPECT_TRUE(markGrey(shot().pixel(picture.center()))) << "the empty layer is marked";
    test_support::keepPicture(shot(), QStringLiteral("live_mark_empty_layer"));

    LayerPtr const upper = live()->createLayer();
    ASSERT_TRUE(upper);
    upper->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    play(upper);
    settle(100);
    QImage const covered = shot();
    EXPECT_FALSE(markGrey(covered.pixel(picture.center())) || markBlue(covered.pixel(picture.center())))
        << "the lower mark is hidden under the upper layer";
}

// Two empty layers overlap where the pointer is: only the later layer's mark turns blue; with the pointer away,
// none does.
TEST_F(LiveControlsTest, OnlyTheTopLayerUnderThePointerHovers)
{
    LayerPtr const small = live()->createLayer();
    ASSERT_TRUE(small);
    small->setGeometryIfAllowed(QRectF(0, 0, 0.4, 0.4));
    settle(50);
    QPoint const smallMark = local(0.2, 0.2);
    QPoint const bigMark = picture.center();

    test_support::moveCursorTo(preview.get(), local(0.1, 0.1) + QPoint(0, 2));
    settle(50);
    QImage const hovered = shot();
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        test_support::useTheme(*application, theme);
        settle(50);
        test_support::keepPicture(shot(), QStringLiteral("live_marks_hover_") + theme);
    }
    EXPECT_TRUE(markBlue(hovered.pixel(smallMark))) << "the later layer under the pointer hovers";
    EXPECT_TRUE(markGrey(hovered.pixel(bigMark))) << "the lower one under the pointer does not";

    test_support::moveCursorAway();
    settle(50);
    QImage const away = shot();
    EXPECT_TRUE(markGrey(away.pixel(smallMark)));
    EXPECT_TRUE(markGrey(away.pixel(bigMark)));
}

// Ctrl+C puts the active layer on the X clipboard in the layer format (another program sees the type), Ctrl+V
// brings it back as a new, selected layer, Backspace removes the selected layer.
TEST_F(LiveControlsTest, CopyPasteAndRemoveFromTheKeyboard)
{
    play(firstLayer());
    live()->setActiveLayer(firstLayer());
    focusByClick();
    xdotool({"key", "ctrl+c"});
    settle(100);
    QStringList const targets = clipboardTargets();
    EXPECT_TRUE(targets.contains(ui::mimetypes::exportedLayerData())) << targets.join(' ').toStdString();

    int const before = live()->layerCount();
    xdotool({"key", "ctrl+v"});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return live()->layerCount() == before + 1; }));
    LayerPtr const pasted = live()->layers().back();
    EXPECT_EQ(collection()->objectController()->selectedLayer(), pasted);
    EXPECT_EQ(pasted->player()->playlist()->count(), 1) << "the copy carries the source";

    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return live()->layerCount() == before; }));
    EXPECT_FALSE(live()->layers().contains(pasted));
}

// Layer bytes that another program put on the clipboard under the layer format: random, cut short and huge.
// Pasting imports nothing.
TEST_F(LiveControlsTest, ForeignClipboardBytesImportNothing)
{
    play(firstLayer());
    QByteArray const real = live()->exportLayer(firstLayer());
    ASSERT_FALSE(real.isEmpty());
    QTemporaryDir folder;
    auto const write = [&](char const* name, QByteArray const& bytes) {
        QString const path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    QByteArray random(4096, '\0');
    QRandomGenerator generator(57);
    for (char& c : random)
        c = char(generator.bounded(256));
    QByteArray huge(12 * 1024 * 1024, '\0');
    huge.replace(0, real.size(), real);
    struct Case
    {
        char const* what;
        QString file;
    };
    Case const cases[] = {
        {"random", write("random.bin", random)},
        {"truncated", write("truncated.bin", real.left(real.size() / 2))},
        {"huge", write("huge.bin", huge)},
    };
    focusByClick();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardOwner owner(c.file, ui::mimetypes::exportedLayerData());
        int const before = live()->layerCount();
        xdotool({"key", "ctrl+v"});
        settle(300);
        EXPECT_EQ(live()->layerCount(), before);
    }
}

// A picture dropped from another program onto the live picture becomes the layer's source and is seen in the
// composed picture.
TEST_F(LiveControlsTest, DroppedPictureIsSeenLive)
{
    QTemporaryDir folder;
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    QString const path = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(path));
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* const action : menu->actions())
            if (action->text() == QLatin1String("Add to selected layer"))
                action->trigger();
        menu->close();
    });
    picker.start(30);
    ASSERT_TRUE(overlays_test::dragAndDrop({{QUrl::fromLocalFile(path).toString()}, {}, {}}, screen(0.3, 0.7)));
    picker.stop();
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            QRgb const p = shot().pixel(local(0.3, 0.7));
            return qRed(p) > 180 && qGreen(p) < 60 && qBlue(p) < 60;
        },
        10000))
        << "the live picture shows the dropped picture";
}

// A real drag with the left button moves the selected layer with the pointer.
TEST_F(LiveControlsTest, PointerDragMovesTheSelectedLayer)
{
    LayerPtr const small = live()->createLayer();
    ASSERT_TRUE(small);
    small->setGeometryIfAllowed(QRectF(0.1, 0.1, 0.3, 0.3));
    play(small);
    collection()->objectController()->selectLayer(small);
    settle(100);
    QRectF const start = small->geometry();
    QPoint const from = screen(0.25, 0.25);
    QPoint const to = from + QPoint(picture.width() / 5, picture.height() / 10);
    xdotool({"mousemove", n(from.x()), n(from.y()), "mousedown", "1", "sleep", "0.1", "mousemove", n(from.x() + 10),
             n(from.y() + 5), "sleep", "0.1", "mousemove", n(to.x()), n(to.y()), "sleep", "0.1", "mouseup", "1"});
    settle(200);
    QRectF const end = small->geometry();
    EXPECT_NEAR(end.x() - start.x(), 0.2, 0.03);
    EXPECT_NEAR(end.y() - start.y(), 0.1, 0.03);
    EXPECT_NEAR(end.width(), start.width(), 1e-6) << "moved, not resized";
}

// With nothing selected the engine's request for a menu gives the empty-space menu: "Add new layer", and "Paste
// layer" while the clipboard holds one. A box in another picture-in-picture mode shows none.
TEST_F(LiveControlsTest, EmptySpaceMenu)
{
    play(firstLayer());
    // Nothing selected: the engine falls back on the live box's active layer, so the scene has none.
    live()->setActiveLayer({});
    collection()->objectController()->selectLayer({});
    ASSERT_FALSE(collection()->objectController()->selectedLayer());
    auto* const data = new QMimeData;
    data->setData(ui::mimetypes::exportedLayerData(), live()->exportLayer(firstLayer()));
    QApplication::clipboard()->setMimeData(data);
    int const before = live()->layerCount();

    for (QString const& theme : {test_support::dayTheme(), test_support::nightTheme()}) {
        test_support::useTheme(*application, theme);
        QStringList offered;
        QTimer::singleShot(300, [&] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* const action : menu->actions())
                offered << action->text();
            test_support::keepWidgetPicture(*menu, QStringLiteral("live_empty_space_menu_") + theme);
            if (theme == test_support::nightTheme())
                menu->actions().front()->trigger();
            menu->close();
        });
        emit collection()->mouseManager()->showContextMenu();
        EXPECT_EQ(offered, (QStringList{"Add new layer", "Paste layer"}));
    }
    settle();
    EXPECT_EQ(live()->layerCount(), before + 1) << "the night theme's turn added a layer";

    // A split scene takes no new layers: whatever opens offers none. (With nothing selected the engine falls back
    // on the split's active layer, whose own source menu opens then.)
    ASSERT_TRUE(live()->setPipMode(core::video::pip::VerticallySplitted));
    live()->setActiveLayer({});
    QStringList splitOffered;
    QTimer::singleShot(300, [&] {
        if (auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* const action : menu->actions())
                splitOffered << action->text();
            menu->close();
        }
    });
    emit collection()->mouseManager()->showContextMenu();
    QTest::qWait(400);
    EXPECT_FALSE(splitOffered.contains("Add new layer")) << splitOffered.join(", ").toStdString();
    live()->setPipMode(core::video::pip::FreePip);
}

// With a layer selected the preview's menu is that layer's source menu, every section in it, its sound entry last
// as the layer's sound is; what is chosen in it lands on that layer, and the sound entry does what it says.
TEST_F(LiveControlsTest, TheSelectedLayersSourceMenu)
{
    struct Case
    {
        char const* name;
        bool sound;
        bool muted;
        char const* soundEntry; // null: none
    } const cases[] = {{"a layer without sound", false, false, nullptr},
                       {"a layer with sound", true, false, "Mute layer"},
                       {"a muted layer with sound", true, true, "Unmute layer"}};
    auto const& colour = core::misc::embedColors().at(5);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LayerPtr const layer = c.sound ? test_support::addSoundLayer(live()) : firstLayer();
        if (!c.sound)
            play(layer);
        if (c.muted)
            layer->player()->mute();
        collection()->objectController()->selectLayer(layer);
        ASSERT_EQ(collection()->objectController()->selectedLayer(), layer);
        settle();

        // First look and take the sound entry, then choose the colour.
        for (bool const pickColour : {false, true}) {
            QStringList offered;
            QTimer::singleShot(300, [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                for (QAction* const action : menu->actions())
                    offered << action->text();
                if (pickColour) {
                    QAction* const colours = test_support::menuEntry(menu, "Color Source");
                    ASSERT_NE(colours, nullptr);
                    ASSERT_NE(colours->menu(), nullptr);
                    QAction* const swatch = test_support::menuEntry(colours->menu(), colour.second);
                    ASSERT_NE(swatch, nullptr);
                    swatch->trigger();
                } else if (c.soundEntry) {
                    test_support::menuEntry(menu, c.soundEntry)->trigger();
                }
                menu->close();
            });
            emit collection()->mouseManager()->showContextMenu();
            settle();
            if (pickColour)
                continue;
            EXPECT_TRUE(offered.contains("Images & Videos") && offered.contains("Draw") &&
                        offered.contains("Clear layer") && offered.contains("Manage layers"))
                << offered.join(", ").toStdString();
            if (c.soundEntry) {
                EXPECT_EQ(offered.back(), c.soundEntry);
            }
            EXPECT_FALSE(!c.soundEntry && (offered.contains("Mute layer") || offered.contains("Unmute layer")));
            if (c.sound) {
                EXPECT_EQ(layer->player()->isMuted(), !c.muted) << "the sound entry was taken";
            }
        }
        auto const playlist = layer->player()->playlist();
        ASSERT_EQ(playlist->count(), 1) << "the colour replaces the layer's playlist";
        auto const item = playlist->item(playlist->orderedIdentifiers().front());
        ASSERT_EQ(item->type(), core::video::source::info::Type::Blank);
        EXPECT_EQ(item.staticCast<core::video::source::info::BlankInfo>()->color(), colour.first);
        if (c.sound)
            live()->removeLayer(layer);
    }
    collection()->objectController()->selectLayer({});
}

// The snapshot hook runs the countdown and shutter over the picture, above the marks, and lets it go once
// finished. (The engine's empty picture is noise that changes every frame, so the mark tells what lies on top.)
TEST_F(LiveControlsTest, SnapshotCountdownComesAndGoes)
{
    test_support::moveCursorAway();
    settle(300);
    ASSERT_TRUE(markGrey(shot().pixel(picture.center())));
    unsigned int const delay = core::settings::globalSettings()->snapshots()->delay();
    preview->takeSnapshot();
    settle(200);
    QImage const counting = shot();
    test_support::keepPicture(counting, QStringLiteral("live_snapshot_running"));
    EXPECT_FALSE(markGrey(counting.pixel(picture.center()))) << "the animation covers the picture";
    QTest::qWait(int(delay) + 900);
    settle();
    QImage const after = shot();
    test_support::keepPicture(after, QStringLiteral("live_after_snapshot"));
    EXPECT_TRUE(markGrey(after.pixel(picture.center()))) << "and goes once finished";
}

} // namespace
