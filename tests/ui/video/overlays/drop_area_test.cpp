#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/video/overlays/drag_source.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mime_types.h"
#include "ui/video/drop_area.h"
#include "ui/video/layer_illumination.h"
#include "ui/video/mouse_area.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using core::video::source::info::Type;

// The tint as drawLayerIllumination paints it over black.
bool tinted(QRgb pixel)
{
    return qGreen(pixel) > 60 && qRed(pixel) < 60;
}

// Two layers where the upper covers the right half of the lower: the lower one is tinted only where it shows, and
// the upper one wholly (with the right and bottom edges taken one pixel out); a single layer never.
TEST(LayerIllumination, TintsOnlyWhatShows)
{
    QRect const area(0, 0, 100, 60);
    std::vector<QRect> const layers{QRect(0, 0, 80, 60), QRect(40, 0, 60, 60)};
    struct Case
    {
        std::vector<QRect> layers;
        unsigned long index;
        QPoint tint;
        QPoint plain;
    };
    Case const cases[] = {
        {layers, 0, QPoint(20, 30), QPoint(60, 30)},
        {layers, 1, QPoint(99, 59), QPoint(20, 30)},
    };
    for (Case const& c : cases) {
        QImage image(area.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        ui::video::drawLayerIllumination(&painter, area, c.layers, c.index);
        painter.end();
        EXPECT_TRUE(tinted(image.pixel(c.tint))) << c.index;
        EXPECT_FALSE(tinted(image.pixel(c.plain))) << c.index;
    }
    QImage single(area.size(), QImage::Format_ARGB32);
    single.fill(Qt::black);
    QPainter painter(&single);
    ui::video::drawLayerIllumination(&painter, area, {QRect(0, 0, 50, 50)}, 0);
    painter.end();
    EXPECT_FALSE(tinted(single.pixel(10, 10)));
}

// The files the drops carry, made once per program by the test: real pictures, movies and a PDF, and a
// presentation's bytes. Each test gets copies in a folder of its own, which it may add to.
class DropFiles
{
public:
    DropFiles()
    {
        QDir const made(madeFiles());
        for (QString const& name : made.entryList(QDir::Files))
            QFile::copy(made.filePath(name), folder.filePath(name));
    }

    QString path(char const* name) const { return folder.filePath(QString::fromLatin1(name)); }
    QString uri(char const* name) const { return QUrl::fromLocalFile(path(name)).toString(QUrl::FullyEncoded); }

    QTemporaryDir folder;

private:
    static QString madeFiles()
    {
        static QTemporaryDir made;
        static bool const ready = [] {
            auto const path = [](char const* name) { return made.filePath(QString::fromLatin1(name)); };
            QImage image(64, 36, QImage::Format_RGB32);
            image.fill(QColor(200, 40, 40));
            image.save(path("red.png"));
            image.save(path("SHOUT.PNG"), "PNG");
            // The three movies are alike: one is made, the others are its copies.
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x36:rate=5", "-t", "1",
                               "-pix_fmt", "yuv420p", path("one.mp4")});
            for (char const* name : {"two.mp4", "three.mp4"})
                QFile::copy(path("one.mp4"), path(name));
            QPdfWriter pdf(path("doc.pdf"));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("page"));
            painter.end();
            QFile talk(path("talk.pptx"));
            talk.open(QIODevice::WriteOnly);
            talk.write("PK\x03\x04 not opened by this test");
            return true;
        }();
        Q_UNUSED(ready);
        return made.path();
    }
};

// A modal menu's watcher: when a pop-up shows, it notes the entries, keeps a picture, picks the entry of the given
// text (or none) and closes the menu.
class MenuPicker : public QObject
{
public:
    explicit MenuPicker(QString choice, QString picture = {})
        : m_choice(std::move(choice)), m_picture(std::move(picture))
    {
        connect(&m_timer, &QTimer::timeout, this, &MenuPicker::look);
        m_timer.start(30);
    }

    QStringList offered;
    bool shown = false;

private:
    void look()
    {
        auto* const popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || shown)
            return;
        QTest::qWait(150);
        shown = true;
        QAction* chosen = nullptr;
        for (QAction* const action : popup->actions()) {
            offered << action->text();
            if (action->text() == m_choice)
                chosen = action;
        }
        if (!m_picture.isEmpty())
            test_support::keepWidgetPicture(*popup, m_picture);
        if (chosen)
            chosen->trigger();
        popup->close();
    }

    QString m_choice;
    QString m_picture;
    QTimer m_timer;
};

// A stand-in preview: the live picture's overlay stack over a black window, placed as the live view places it.
// The engine goes on composing the live picture behind it, at its lowest rate: nothing here looks at its frames.
class DropAreaTest : public layouts_fixture::LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        storedFps = core()->engine()->settings()->video()->fps();
        core()->engine()->settings()->video()->setFps(5);
        preview.setWindowFlags(Qt::FramelessWindowHint);
        preview.setAutoFillBackground(true);
        QPalette palette = preview.palette();
        palette.setColor(QPalette::Window, Qt::black);
        preview.setPalette(palette);
        preview.setGeometry(300, 100, 512, 320);
        int const dx = ui::helpers::considerDpiX(16);
        int const dy = ui::helpers::considerDpiY(16);
        picture = preview.rect().adjusted(dx, dy, -dx, -dy);
        mouseArea = new ui::video::MouseArea(&core()->preview(), &preview);
        mouseArea->setGeometry(picture.adjusted(-dx, -dy, dx, dy));
        dropArea = new ui::video::DropArea(core(), true, test_support::uiServices().hiddenFeatures, mouseArea);
        dropArea->setGeometry(mouseArea->rect());
        dropArea->setScene(live()->id());
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        settle(50);
        // The scenes are stored in the test's home, which the tests of this suite share: each starts from one
        // full, empty layer.
        ASSERT_GE(live()->layerCount(), 1);
        while (live()->layerCount() > 1)
            live()->removeLayer(live()->layers().back());
        firstLayer()->player()->playlist()->clear();
        firstLayer()->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        ASSERT_EQ(live()->layerCount(), 1);
    }

    core::video::box::IBox* live() const { return collection()->boxByID(collection()->liveBoxID()); }
    LayerPtr firstLayer() const { return live()->layers().front(); }

    // The picture's point at the given fractions, on the screen.
    QPoint at(double x, double y) const
    {
        return preview.mapToGlobal(picture.topLeft() + QPoint(int(x * picture.width()), int(y * picture.height())));
    }

    static std::vector<Type> kinds(LayerPtr const& layer)
    {
        std::vector<Type> found;
        auto const playlist = layer->player()->playlist();
        for (int const id : playlist->orderedIdentifiers())
            found.push_back(playlist->item(id)->type());
        return found;
    }

    // The lower half of the picture without a layer: the scene's full first layer gives way to one in the upper
    // right quarter.
    void freeLowerHalf()
    {
        LayerPtr const full = firstLayer();
        LayerPtr const quarter = live()->createLayer();
        ASSERT_TRUE(quarter);
        quarter->setGeometryIfAllowed(QRectF(0.5, 0, 0.5, 0.5));
        live()->removeLayer(full);
        ASSERT_EQ(live()->layers(), QList<LayerPtr>{quarter});
    }

    void TearDown() override
    {
        core()->engine()->settings()->video()->setFps(storedFps);
        LayoutsTest::TearDown();
    }

    QWidget preview;
    QRect picture;
    ui::video::MouseArea* mouseArea = nullptr;
    ui::video::DropArea* dropArea = nullptr;
    DropFiles files;
    unsigned char storedFps = 30;
};

// One picture onto the layer under the pointer: its whole playlist becomes the picture, it plays and is selected.
// A PNG is also offered as an effect. While the drag hovers, the layer under it is tinted where it shows: not
// under the second layer that covers its top-right quarter.
TEST_F(DropAreaTest, PictureOntoTheSelectedLayer)
{
    LayerPtr const layer = firstLayer();
    LayerPtr const upper = live()->createLayer();
    ASSERT_TRUE(upper);
    upper->setGeometryIfAllowed(QRectF(0.5, 0, 0.5, 0.5));
    settle();
    auto const local = [&](double x, double y) { return preview.mapFromGlobal(at(x, y)); };
    MenuPicker picker(QStringLiteral("Add to selected layer"), QStringLiteral("drop_menu_image"));
    ASSERT_TRUE(overlays_test::dragAndDrop({{files.uri("red.png")}, {}, {}}, at(0.25, 0.75), [&] {
        test_support::keepWidgetPicture(preview, QStringLiteral("drop_highlight"));
        QImage const shot = test_support::widgetPicture(preview);
        EXPECT_TRUE(tinted(shot.pixel(local(0.25, 0.75)))) << "the layer under the drag is tinted";
        EXPECT_FALSE(tinted(shot.pixel(local(0.75, 0.25)))) << "where the upper layer covers it, it is not";
    }));
    EXPECT_EQ(picker.offered, (QStringList{"Add to selected layer", "Create new layer", "Drop as effect"}));
    ASSERT_EQ(kinds(layer), std::vector<Type>{Type::Image});
    auto const info = layer->player()->playlist()->item(layer->player()->playlist()->orderedIdentifiers().front());
    EXPECT_EQ(info.dynamicCast<core::video::source::info::ImageInfo>()->file(), files.path("red.png"));
    EXPECT_EQ(collection()->objectController()->selectedLayer(), layer);
    EXPECT_EQ(live()->layerCount(), 2);
    EXPECT_TRUE(upper->player()->playlist()->empty());
    EXPECT_FALSE(tinted(test_support::widgetPicture(preview).pixel(local(0.25, 0.75)))) << "the tint ends";
}

// Three movies into a new layer: one layer more, holding the movies in drop order; the old layer keeps its list.
TEST_F(DropAreaTest, ThreeMoviesIntoANewLayer)
{
    MenuPicker picker(QStringLiteral("Create new layer"));
    ASSERT_TRUE(overlays_test::dragAndDrop(
        {{files.uri("one.mp4"), files.uri("two.mp4"), files.uri("three.mp4")}, {}, {}}, at(0.5, 0.5)));
    EXPECT_EQ(picker.offered, (QStringList{"Add to selected layer", "Create new layer"})) << "no effect in movies";
    ASSERT_EQ(live()->layerCount(), 2);
    LayerPtr const made = live()->layers().back();
    EXPECT_EQ(kinds(made), (std::vector<Type>{Type::Movie, Type::Movie, Type::Movie}));
    QStringList names;
    for (int const id : made->player()->playlist()->orderedIdentifiers())
        names << QFileInfo(
                     made->player()->playlist()->item(id).dynamicCast<core::video::source::info::MovieInfo>()->file())
                     .fileName();
    EXPECT_EQ(names, (QStringList{"one.mp4", "two.mp4", "three.mp4"}));
    EXPECT_EQ(collection()->objectController()->selectedLayer(), made);
    EXPECT_TRUE(live()->layers().front()->player()->playlist()->empty());
}

// A PDF and a presentation onto a layer become its two items; the address on the web among them is skipped.
TEST_F(DropAreaTest, DocumentsOntoALayerAndTheWebAddressSkipped)
{
    LayerPtr const layer = firstLayer();
    MenuPicker picker(QStringLiteral("Add to selected layer"));
    ASSERT_TRUE(overlays_test::dragAndDrop(
        {{files.uri("doc.pdf"), QStringLiteral("http://example.com/clip.mp4"), files.uri("talk.pptx")}, {}, {}},
        at(0.3, 0.3)));
    EXPECT_EQ(kinds(layer), (std::vector<Type>{Type::Pdf, Type::Presentation}));
    layer->player()->playlist()->clear();
}

// A drop where no layer lies offers nothing to choose: "Create new layer" is the only choice and runs at once,
// and as no box has a layer there, nothing is made.
TEST_F(DropAreaTest, NoLayerUnderTheDropMakesNothing)
{
    freeLowerHalf();
    settle();
    ASSERT_EQ(dropArea->layerUnderPoint(dropArea->mapFromGlobal(at(0.5, 0.8))), 0);
    MenuPicker picker(QStringLiteral("Create new layer"));
    ASSERT_TRUE(overlays_test::dragAndDrop({{files.uri("one.mp4")}, {}, {}}, at(0.5, 0.8)));
    EXPECT_FALSE(picker.shown) << "no menu for a single choice";
    EXPECT_EQ(live()->layerCount(), 1);
    EXPECT_TRUE(firstLayer()->player()->playlist()->empty());
}

// A capitalised ".PNG" is offered as an effect (suffixes compare without case), and taken as one: the effects
// catalogue is asked to add it, no layer changes.
TEST_F(DropAreaTest, CapitalisedPngDropsAsAnEffect)
{
    auto* const explorer = core::video::effects::Explorer::instance();
    ASSERT_NE(explorer, nullptr);
    QStringList heard;
    QObject::connect(explorer, &core::video::effects::Explorer::effectWantsToAdd, [&] { heard << "wants"; });
    QObject::connect(explorer, &core::video::effects::Explorer::effectAdded, [&] { heard << "added"; });
    QObject::connect(explorer, &core::video::effects::Explorer::unsupportedEffectAdding,
                     [&](QString const& path) { heard << "unsupported " + path; });
    MenuPicker picker(QStringLiteral("Drop as effect"), QStringLiteral("drop_menu_effect"));
    ASSERT_TRUE(overlays_test::dragAndDrop({{files.uri("SHOUT.PNG")}, {}, {}}, at(0.5, 0.5)));
    EXPECT_TRUE(picker.offered.contains(QStringLiteral("Drop as effect")));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !heard.isEmpty(); }, 10000));
    EXPECT_FALSE(heard.join(' ').contains("unsupported")) << heard.join(' ').toStdString();
    EXPECT_EQ(live()->layerCount(), 1);
    EXPECT_TRUE(firstLayer()->player()->playlist()->empty());
}

// Drops that carry nothing showable: a missing file behind a link, an empty picture, a huge file that is no
// picture, a folder named like a movie, addresses that are not local or not addresses, and payloads of other
// programs in the program's own formats. None makes a layer or a source; the program lives on.
TEST_F(DropAreaTest, BadDropsMakeNothing)
{
    QFile::link(files.path("gone.png"), files.path("link.png"));
    QFile(files.path("empty.png")).open(QIODevice::WriteOnly);
    {
        QFile huge(files.path("huge.png"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(3) << 30)); // sparse: three gigabytes of nothing
    }
    QDir(files.folder.path()).mkdir(QStringLiteral("folder.mp4"));
    struct Case
    {
        char const* what;
        overlays_test::DragOffer offer;
    };
    Case const cases[] = {
        {"missing file", {{files.uri("link.png")}, {}, {}}},
        {"empty file", {{files.uri("empty.png")}, {}, {}}},
        {"huge file", {{files.uri("huge.png")}, {}, {}}},
        {"folder", {{files.uri("folder.mp4")}, {}, {}}},
        {"not local", {{"ftp://example.com/clip.mp4", "smb://host/share/a.png"}, {}, {}}},
        {"malformed", {{"file://%zz%/a.png", "::not an address::", "file:"}, {}, {}}},
        {"foreign contact", {{}, ui::mimetypes::im::contactID(), QByteArray::fromHex("deadbeef00ff")}},
        {"foreign box id", {{}, ui::mimetypes::videoBoxID(), QByteArray(300, '\x7f')}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        MenuPicker picker(QStringLiteral("Create new layer"));
        ASSERT_TRUE(overlays_test::dragAndDrop(c.offer, at(0.5, 0.5)));
        settle();
        EXPECT_EQ(live()->layerCount(), 1) << "the layer made for the drop is taken away again";
        EXPECT_TRUE(firstLayer()->player()->playlist()->empty());
    }
}

// In the live view a layer of the global box under the pointer wins over the scene's, and "Create new layer"
// there adds to the global box.
TEST_F(DropAreaTest, GlobalBoxLayerWins)
{
    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    LayerPtr const top = global->createLayer();
    ASSERT_TRUE(top);
    top->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    int const before = global->layerCount();
    QPoint const inside = dropArea->mapFromGlobal(at(0.75, 0.75));
    QList<int> const globalLayers = core()->layers().order(global->id());
    ASSERT_FALSE(globalLayers.isEmpty());
    EXPECT_EQ(dropArea->layerUnderPoint(inside), globalLayers.last()) << "the global box's new top layer";
    EXPECT_EQ(dropArea->sceneUnderPoint(inside), global->id());
    EXPECT_EQ(dropArea->sceneUnderPoint(dropArea->mapFromGlobal(at(0.2, 0.2))), live()->id());

    MenuPicker picker(QStringLiteral("Create new layer"));
    ASSERT_TRUE(overlays_test::dragAndDrop({{files.uri("red.png")}, {}, {}}, at(0.75, 0.75)));
    EXPECT_EQ(global->layerCount(), before + 1);
    EXPECT_EQ(kinds(global->layers().back()), std::vector<Type>{Type::Image});
    EXPECT_EQ(live()->layerCount(), 1);
    while (global->layerCount() > 0 && global->canRemoveLayers())
        global->removeLayer(global->layers().back());
}

// Without a scene the edit view's area takes no drags; the live view's takes them always, but drops only with a
// scene. A scene ID that names no scene is none.
TEST_F(DropAreaTest, AcceptsDragsBySceneAndFlag)
{
    ui::video::DropArea edit(core(), false, test_support::uiServices().hiddenFeatures, nullptr);
    EXPECT_FALSE(edit.acceptDrops());
    edit.setScene(live()->id());
    EXPECT_TRUE(edit.acceptDrops());
    edit.setScene(-1);
    EXPECT_FALSE(edit.acceptDrops());
    edit.setScene(1 << 20);
    EXPECT_FALSE(edit.acceptDrops()) << "a scene that is not there";
    EXPECT_EQ(edit.layerUnderPoint(QPoint(1, 1)), 0);
    dropArea->setScene(-1);
    EXPECT_TRUE(dropArea->acceptDrops());
}

} // namespace
