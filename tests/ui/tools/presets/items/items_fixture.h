#pragma once

// The rows of a preset (layer panels, playlist view and rows, layer row, object row) over the boxes, layers,
// players and overlay objects of a real engine root, with the interface's application object holding that root
// (the rows' dialogs and menus reach the engine through it). At 72 DPI a design point is a pixel.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/pdf_source.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/tools/common/tool_widgets_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"

#include <QImage>
#include <QSignalSpy>

#include <map>
#include <string>

namespace items_test {

using namespace tool_widgets;
namespace info = core::video::source::info;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using InfoPtr = QSharedPointer<info::Info>;
using ObjectPtr = QSharedPointer<core::video::IObjectItem>;

class ItemsTest : public ToolWidgetsTest
{
protected:
    void SetUp() override
    {
        ToolWidgetsTest::SetUp();
        application->setCore(&root->facades);
        settle();
    }

    void TearDown() override
    {
        shown.clear();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application->setCore(nullptr);
        ToolWidgetsTest::TearDown();
    }

    core::video::box::ICollection* collection() const { return root->video()->boxCollection(); }
    core::video::ObjectController* controller() const { return collection()->objectController(); }

    // The facades' IDs a row names an engine layer or overlay object by; 0 for one no scene holds.
    int layerIdOf(LayerPtr const& layer) const
    {
        core::facade::Layers& layers = root->facades.layers();
        auto const in = [&](core::video::box::IBox* scene) {
            int const index = scene && layer ? scene->layers().indexOf(layer) : -1;
            QList<int> const ids = index >= 0 ? layers.order(scene->id()) : QList<int>();
            return index >= 0 && index < ids.size() ? ids.at(index) : 0;
        };
        for (int const sceneId : collection()->allBoxIDs())
            if (int const id = in(collection()->boxByID(sceneId)))
                return id;
        return in(collection()->globalBox());
    }
    int objectIdOf(ObjectPtr const& object) const
    {
        core::facade::Objects& objects = root->facades.objects();
        auto const in = [&](core::video::box::IBox* scene) {
            if (!scene || !object)
                return 0;
            std::vector<ObjectPtr> const held = scene->objects();
            auto const found = std::find(held.begin(), held.end(), object);
            QList<core::facade::ObjectInfo> const listed = objects.objects(scene->id());
            int const index = int(found - held.begin());
            return found != held.end() && index < listed.size() ? listed.at(index).id : 0;
        };
        for (int const sceneId : collection()->allBoxIDs())
            if (int const id = in(collection()->boxByID(sceneId)))
                return id;
        return in(collection()->globalBox());
    }

    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    QString writeImage(char const* name = "picture.png") const
    {
        QString const path = file(name);
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A small movie of that many seconds at one frame a second, made once per name.
    QString writeMovie(int seconds, char const* name = "clip.mp4") const
    {
        QString const path = file(name);
        if (QFileInfo::exists(path))
            return path;
        test_support::runProgram(test_support::ffmpegProgram(),
                                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "color=c=red:s=64x48:r=1", "-t", QString::number(seconds), "-pix_fmt", "yuv420p",
                                  "-c:v", "libx264", path});
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        return path;
    }

    QString writePdf(int pages, char const* name = "pages.pdf") const
    {
        QString const path = file(name);
        EXPECT_TRUE(
            test_support::writeTestPdf(path, std::vector<QSizeF>(std::size_t(pages), test_support::a4PortraitPoints)));
        return path;
    }

    template <class Info, class... Args> static InfoPtr make(Args&&... args)
    {
        return InfoPtr(new Info(std::forward<Args>(args)...), &QObject::deleteLater);
    }

    // Makes the descriptor the player's current source, creating it for real.
    static bool show(core::video::player::Player& player, InfoPtr const& item)
    {
        return test_support::showSource(
            player, item, [&] { return player.currentSource() && player.currentSource()->info() == item; }, 40,
            std::chrono::milliseconds(20));
    }

    // Makes the item of the player's playlist its current source, the playlist left as it is.
    static bool playItem(core::video::player::Player& player, int itemId)
    {
        auto now = std::make_shared<std::int64_t>(0);
        player.transition().setDuration(std::chrono::milliseconds(0));
        player.setClock([now] { return *now; });
        player.factoryQueue().setClock([now] { return *now; });
        InfoPtr const item = player.playlist()->item(itemId);
        auto const current = [&] { return player.currentSource() && player.currentSource()->info() == item; };
        player.activateItem(itemId);
        for (int tick = 0; tick < 40 && !current(); ++tick) {
            *now += 600;
            player.onSwitchTimerTick();
            player.factoryQueue().onTimerTick();
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
        return current();
    }

    // The descriptors as the player's playlist with the last of them active; the player's clocks stand still, so
    // no source is made for them.
    static void activateFrozen(core::video::player::Player& player, std::vector<InfoPtr> const& items)
    {
        player.setClock([] { return std::int64_t(0); });
        player.factoryQueue().setClock([] { return std::int64_t(0); });
        player.playlist()->clear();
        player.playlist()->pushSources(items);
        if (!items.empty())
            player.activateItem(player.playlist()->orderedIdentifiers().back());
    }

    // A widget kept by the test and shown as a window of its own, framed so that rows get their real width.
    template <class W> W* showAlone(std::unique_ptr<W> widget, int width = 360)
    {
        W* const raw = widget.get();
        raw->resize(width, raw->sizeHint().height());
        raw->move(60, 60);
        shown.push_back(std::unique_ptr<QWidget>(widget.release()));
        showTopLevel(raw);
        settle();
        return raw;
    }

    // The object of that kind made in the box by the controller, the newest of its kind.
    ObjectPtr createObject(core::video::IObjectItem::Type type, core::video::box::IBox* in = nullptr)
    {
        core::video::box::IBox* const target = in ? in : box;
        controller()->selectLayer(target->layers().empty() ? target->createLayer() : target->layers().front());
        controller()->createObject(type);
        settle();
        ObjectPtr found;
        for (ObjectPtr const& object : target->objects())
            if (object && object->type() == type)
                found = object;
        EXPECT_TRUE(found) << int(type);
        return found;
    }

    template <class T> static T* named(QWidget* parent, char const* name)
    {
        for (QObject* const child : parent->findChildren<QObject*>(QString::fromLatin1(name)))
            if (T* const found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }

    QColor themeColor(char const* which) const
    {
        auto const theme = application->themeManager()->currentTheme();
        ui::common::State const normal(0, ui::common::VisualState::normal);
        std::string const key(which);
        if (key == "controls")
            return theme->controls().color(normal);
        if (key == "accent")
            return theme->accent().color(normal);
        if (key == "notification")
            return theme->notificationColor();
        return theme->backgroundLight();
    }

    static bool near(QColor const& a, QColor const& b, int tolerance = 6)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }

    static QImage picture(QWidget* widget) { return widget->grab().toImage(); }

    test_support::TempFolder folder;
    std::vector<std::unique_ptr<QWidget>> shown;
};

} // namespace items_test
