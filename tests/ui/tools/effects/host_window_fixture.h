#pragma once

// The effects panel as a user reaches it in the real main window, on an engine root whose own virtual device runs
// the camera-extension program on a PipeWire session of the test's own, with gst-launch-1.0's pipewiresrc reading
// the camera: the live scene shows one layer of a plain colour, and the catalogue holds an animated picture effect
// of one saturated colour, which goes into the catalogue's built-in pack of animated pictures. At 72 DPI a design
// point is a pixel.

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/main/main_window.h"
#include "ui/services.h"
#include "ui/settings/settings.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/effects_main_widget.h"
#include "ui/tools/effects/effects_view.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/pack_item_widget.h"
#include "ui/tools/effects/pack_list_view.h"
#include "ui/tools/effects/selected_effects_list_view.h"
#include "ui/tools/effects/selected_effects_view.h"
#include "ui/video/tool_bar/expand_button.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"
#include "ui/video/tool_bar/tool_bar.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace effects_host_window {

using core::video::effects::EffectHash;
using ui::tools::EffectsMainWidget;

inline QColor const layerColour(120, 110, 100);
inline QColor const gifColour(230, 20, 20);

// Where the GIF effect's designer placed it: its corner 0.7 of the frame across and 0.45 down, a square 0.3 of the
// frame's height on each side.
inline char const gifProperties[] =
    R"({"canvas_aspect": 1, "position": [0.7, 0.45], "size": [0.3, 0.3], "animation_type": "gif", "repeat": true})";

// The frame's pixels in the effect's colour, in a copy 160 by 90: how many, and the rectangle they fill.
struct ColourSpot
{
    int pixels = 0;
    QRect box;
    double share() const { return pixels / (160.0 * 90.0); }
};

inline ColourSpot gifSpot(QImage const& frame)
{
    ColourSpot spot;
    if (frame.isNull()) {
        spot.pixels = -1;
        return spot;
    }
    QImage const small = frame.scaled(160, 90).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            QColor const c = small.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
                ++spot.pixels;
                spot.box |= QRect(x, y, 1, 1);
            }
        }
    return spot;
}

class HostWindowTest : public camera_session::CameraSession
{
protected:
    HostWindowTest() : CameraSession("effects-host") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        ASSERT_TRUE(dir.isValid());
        ui::helpers::animation::initializeAnimationManager();
        root->onMainWindowShown();
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        auto* const collection = root->videoCore()->boxCollection();
        live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->setPipMode(core::video::pip::FreePip));
        // The live scene keeps one layer of a plain colour over the whole frame.
        while (live->layerCount() > 1)
            live->removeLayer(live->layers().back());
        layer = live->layerCount() > 0 ? live->layers().front() : live->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        int const layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer), 0);
        ASSERT_GT(layerId, 0);
        auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(layerColour);
        item->setDuration(std::chrono::seconds(600));
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSource(item);
        ASSERT_TRUE(facades->layers().activateItem(layerId, layer->player()->playlist()->orderedIdentifiers()[0]));

        addGif();
        ASSERT_FALSE(gif.isZero());

        interfaceSettings = std::make_unique<ui::settings::Settings>();
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        services.application = application.get();
        services.settings = interfaceSettings.get();
        services.shortcuts = shortcuts.get();
        window = std::make_unique<ui::main::MainWindow>(facades.get(), services);
        window->windowWidget()->setGeometry(0, 0, 1270, 1000);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));
        settle();

        if (!readCamera)
            return;
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<camera_reader::CameraReader>(nodeName, QDir::homePath() +
                                                                             QStringLiteral("/effects-host-reader"));
        ASSERT_GT(reader->pid(), 0);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    void TearDown() override
    {
        reader.reset();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services = {};
        if (interfaceSettings)
            interfaceSettings->save(true);
        interfaceSettings.reset();
        shortcuts.reset();
        layer.reset();
        if (catalogueUp() && !gif.isZero())
            facades->effectCatalog().deleteEffect(gif);
        ui::helpers::animation::deinitializeAnimationManager();
        test_support::moveCursorAway();
        CameraSession::TearDown();
    }

    static bool catalogueUp() { return core::video::effects::Explorer::isInitialized(); }

    // An animated picture effect: two frames of the one colour, each shown ten minutes, in a vzv2 package. A salt
    // makes it new in every run.
    void addGif()
    {
        QString const picture = dir.filePath(QStringLiteral("confetti.gif"));
        std::string const colour = "rgb(" + std::to_string(gifColour.red()) + "," + std::to_string(gifColour.green()) +
                                   "," + std::to_string(gifColour.blue()) + ")";
        test_support::CommandResult const made =
            test_support::runCommand({"convert", "-delay", "60000", "-size", "40x40", "xc:" + colour, "xc:" + colour,
                                      "-loop", "0", picture.toStdString()});
        ASSERT_EQ(made.status, 0) << made.output;
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const bytes = file.readAll();
        std::string const json =
            R"({"version": "2", "name": "Confetti", "author": "Jane", "subcategory": "GIFS", "time": "4.7.2021", )"
            R"("type": "animation", "salt": ")" +
            std::to_string(QRandomGenerator::global()->generate64()) + "\"}";
        auto const package = std::filesystem::path(dir.filePath(QStringLiteral("confetti.vzv")).toStdString());
        effects_test::makeZip(package, {{"effect.json", QByteArray::fromStdString(json)},
                                        {"images/thumbnail/small.jpg",
                                         effects_test::imageBytes(effects_test::filledImage(8, 8, gifColour), "PNG")},
                                        {"images/main/animation.gif", bytes},
                                        {"properties.json", QByteArray(gifProperties)}});
        QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
        facades->effects().addEffect(QString::fromStdString(package.string()));
        ASSERT_TRUE(added.wait(20000)) << "the catalogue did not add the GIF";
        gif = added.last().at(0).value<EffectHash>();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click through the X server at the widget's point (its centre when none), with Ctrl held when asked; clicks
    // that follow each other are not one double click.
    static bool click(QWidget* widget, QPoint local = QPoint(), bool control = false)
    {
        if (!widget)
            return false;
        QPoint const global = widget->mapToGlobal(local.isNull() ? widget->rect().center() : local);
        QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x() + 1), QString::number(global.y()),
                              QStringLiteral("sleep"),     QStringLiteral("0.1"),           QStringLiteral("mousemove"),
                              QString::number(global.x()), QString::number(global.y())};
        if (control)
            arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
        arguments << QStringLiteral("click") << QStringLiteral("1");
        if (control)
            arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
        bool const sent = test_support::runXdotoolRunningEvents(arguments);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return sent;
    }

    QWidget& widget() const { return *window->windowWidget(); }

    template <class Child> Child* child() const
    {
        for (QWidget* const candidate : widget().findChildren<QWidget*>())
            if (auto* const found = dynamic_cast<Child*>(candidate))
                return found;
        return nullptr;
    }

    // The effects panel as the window shows it: on screen, inside the window.
    EffectsMainWidget* shownPanel() const
    {
        auto* const panel = child<EffectsMainWidget>();
        return panel && panel->isVisible() && panel->visibleRegion().boundingRect().height() > 0 ? panel : nullptr;
    }

    // Opens the effects tool as the user does: the Effects tab of the tool bar over the live view.
    EffectsMainWidget* openEffectsTool()
    {
        auto* const strip = child<ui::video::tool_bar::ExpandableToolBar>();
        if (!strip) {
            ADD_FAILURE() << "the window shows no tool bar";
            return nullptr;
        }
        // Folded at first: its tab slides it out.
        if (!strip->isExpanded() && (!click(strip->expandButton()) || !test_support::eventuallyRunningEvents([&] {
                return strip->isExpanded() && !strip->isSliding();
            }))) {
            ADD_FAILURE() << "the tool bar did not slide out";
            return nullptr;
        }
        ui::video::tool_bar::ToolBar* const tools = strip->toolBar();
        if (!click(tools->tab(ui::video::tool_bar::ToolId::Effects))) {
            ADD_FAILURE() << "xdotool failed";
            return nullptr;
        }
        EffectsMainWidget* panel = nullptr;
        if (!test_support::eventuallyRunningEvents([&] { return (panel = shownPanel()) != nullptr; }, 10000))
            ADD_FAILURE() << "the properties area shows no effects panel";
        return panel;
    }

    // Opens the pack that holds the GIF with a click on its row.
    QWidget* gifTile(EffectsMainWidget* panel)
    {
        ui::tools::effects::EffectManager* const manager = panel->manager();
        std::optional<core::facade::EffectRecord> const record = facades->effectCatalog().effect(gif);
        if (!record) {
            ADD_FAILURE() << "the catalogue lost the GIF";
            return nullptr;
        }
        ui::tools::effects::pack::InfoPtr const pack = manager->packInfoCollector()->infoFromPackID(record->packId);
        QWidget* row = nullptr;
        if (!pack || !test_support::eventuallyRunningEvents([&] {
                row = panel->effectsView()->packList()->itemWidget(pack);
                return row && row->isVisible() && row->visibleRegion().boundingRect().height() > 0;
            })) {
            ADD_FAILURE() << "no shown row for the GIF's pack " << record->packId;
            return nullptr;
        }
        click(row, QPoint(int(40), row->height() / 2));
        QWidget* tile = nullptr;
        ui::tools::effects::ItemPtr const item = manager->effectItemCollector()->itemFromEffectHash(gif);
        if (!test_support::eventuallyRunningEvents([&] {
                tile = panel->effectsView()->grid()->itemView(item);
                return tile && tile->isVisible() && tile->visibleRegion().boundingRect().height() > 0;
            }))
            ADD_FAILURE() << "the GIF's tile is not shown";
        return tile;
    }

    bool isMarked(EffectsMainWidget* panel) const
    {
        ui::tools::effects::ItemPtr const item = panel->manager()->effectItemCollector()->itemFromEffectHash(gif);
        return panel->effectsView()->delegate()->selectedEffects().count(item) > 0;
    }

    // Whether the camera's frames come to meet the condition within a few seconds; the last one seen.
    bool cameraShows(std::function<bool(ColourSpot const&)> const& condition, ColourSpot* seen)
    {
        bool const shown =
            test_support::eventuallyRunningEvents([&] { return condition(gifSpot(reader->latest())); }, 10000);
        *seen = gifSpot(reader->latest());
        return shown;
    }

    // Pictures need no reader of the camera.
    bool readCamera = true;
    QTemporaryDir dir;
    core::video::box::IBox* live = nullptr;
    QSharedPointer<core::video::layer::ILayer> layer;
    EffectHash gif;
    std::unique_ptr<ui::settings::Settings> interfaceSettings;
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
    ui::Services services;
    std::unique_ptr<ui::main::MainWindow> window;
    std::unique_ptr<camera_reader::CameraReader> reader;
};

} // namespace effects_host_window
