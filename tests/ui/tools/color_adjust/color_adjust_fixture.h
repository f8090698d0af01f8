#pragma once

// The "Color Adjustment" section of the layer tools on a real engine root that composes frames, with the interface's
// application object and settings, on an X display of its own: the pointer clicks through the X server. The live
// scene holds one layer that shows a plain colour, so that each of the six values shows in the composed frame.

#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/eventually.h"
#include "tests/support/frame_compare.h"
#include "tests/support/player_source.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/slider.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/color_adjust_widget.h"
#include "ui/tools/tool_expander.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace color_adjust_test {

using core::facade::LayerPalette;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The sliders' names, top to bottom: brightness, contrast, saturation, red, green, blue.
inline std::array<char const*, 6> const& sliderNames()
{
    static std::array<char const*, 6> const names{"colorAdjustBrightness", "colorAdjustContrast",
                                                  "colorAdjustSaturation", "colorAdjustRed",
                                                  "colorAdjustGreen",      "colorAdjustBlue"};
    return names;
}

inline std::array<int*, 6> valuesOf(LayerPalette& palette)
{
    return {&palette.brightness, &palette.contrast, &palette.saturation, &palette.red, &palette.green, &palette.blue};
}

class ColorAdjustTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        start();
        // The tests of a program share their store: each starts as on a first start.
        interfaceSettings()->propertyWidgetSettings()->setColorAdjustPresets({});
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        stop();
    }

    // Fresh: the layer without colour adjustment; a restart leaves the layer as the store gives it back.
    void start(bool fresh = true)
    {
        startInterface(Rendering::AsWhileShown);
        live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        // The tests of a program share one home folder: the live scene starts with one free layer each time.
        live->setPipMode(core::video::pip::FreePip);
        auto const present = live->layers();
        for (int i = 1; i < present.size(); ++i)
            live->removeLayer(present[i]);
        engineLayer = present.empty() ? live->createLayer() : present.front();
        ASSERT_TRUE(engineLayer);
        engineLayer->setHidden(false);
        core::video::player::Player& player = *engineLayer->player();
        auto const colour = QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(170, 100, 60));
        ASSERT_TRUE(test_support::showSource(
            player, colour,
            [&] {
                auto const source = player.currentSource();
                return source && source->info() == colour && source->state() == core::video::source::Source::Ready;
            },
            40, std::chrono::milliseconds(20)))
            << "the colour did not show";
        layerId = layers().order(live->id()).value(0);
        ASSERT_NE(layerId, 0);
        if (fresh)
            ASSERT_TRUE(layers().setPalette(layerId, LayerPalette()));
        ASSERT_TRUE(layers().selectLayer(layerId));
        settle();
    }

    void stop()
    {
        panelHost.reset();
        settle();
        stopInterface();
    }

    // The whole program anew on the same store: the engine root, the interface's settings and the section.
    void restart()
    {
        bool const shown = panelHost != nullptr;
        engineLayer.reset();
        stop();
        start(false);
        if (shown)
            showPanel();
    }

    core::facade::Layers& layers() const { return core()->layers(); }

    // The section as the tools column shows it, 300 points wide.
    void showPanel(core::facade::Facades* facades, ui::Services const& given)
    {
        panelHost = std::make_unique<QWidget>();
        // At the right edge of the X server's 1280 pixels, whole also at 200 %.
        int const width = int(300_dpx);
        panelHost->setGeometry(std::min(900, 1270 - width), 60, width, int(420_dpy));
        auto* const column = new QVBoxLayout(panelHost.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new ui::tools::ColorAdjustWidget(facades, given);
        column->addWidget(panel);
        column->addStretch(1);
        panelHost->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panelHost.get()));
        settle(50);
    }
    void showPanel() { showPanel(core(), services()); }

    ui::tools::ToolExpander* section() const { return panel->findChild<ui::tools::ToolExpander*>(); }
    ui::controls::CheckBox* contentSwitch() const
    {
        return panel->findChild<ui::controls::CheckBox*>(QStringLiteral("toolExpanderSwitch"));
    }
    ui::containers::RollFrame* body() const
    {
        return panel->findChild<ui::containers::RollFrame*>(QStringLiteral("toolExpanderBody"));
    }
    QWidget* header() const
    {
        ui::tools::ToolExpander* const expander = section();
        return expander ? expander->findChild<QWidget*>(QStringLiteral("toolExpanderHeader")) : nullptr;
    }
    QWidget* content() const { return panel->findChild<QWidget*>(QStringLiteral("colorAdjustContent")); }
    ui::controls::FlatButton* resetButton() const
    {
        return panel->findChild<ui::controls::FlatButton*>(QStringLiteral("colorAdjustResetButton"));
    }
    ui::controls::Slider* slider(std::size_t row) const
    {
        return panel->findChild<ui::controls::Slider*>(QLatin1String(sliderNames().at(row)));
    }
    std::array<int, 6> sliderValues() const
    {
        std::array<int, 6> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = slider(i) ? slider(i)->value() : -1000;
        return values;
    }

    // A click through the X server at a point of the widget (its centre when none), then the queued answers.
    static void click(QWidget* widget, QPoint at = QPoint())
    {
        ASSERT_NE(widget, nullptr);
        QPoint const global = widget->mapToGlobal(at.isNull() ? widget->rect().center() : at);
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        settle(200);
    }

    // The header's left end: the title, clear of the switch at its right end.
    void clickHeader() { click(header(), QPoint(int(20_dpx), header()->height() / 2)); }
    void clickSwitch() { click(contentSwitch()); }

    // Clicks the slider at that share of its track (0 the left end, 1 the right).
    void clickSlider(std::size_t row, double share)
    {
        ui::controls::Slider* const shown = slider(row);
        ASSERT_NE(shown, nullptr);
        int const x = std::clamp(int(share * (shown->width() - 1)), 0, shown->width() - 1);
        click(shown, QPoint(x, shown->height() / 2));
    }

    // The body rolled out to its full height, or in.
    bool bodyOpen() const { return body() && body()->height() > 0 && content() && content()->isVisible(); }
    void waitRolled() { settle(400); }

    // The stored state per scene, read as the next run reads it.
    QMap<QString, QVariant> stored() const
    {
        return interfaceSettings()->propertyWidgetSettings()->colorAdjustPresets();
    }

    // What the sqlite3 program finds under "color_adjust_presets" below the interface's settings root: the map as
    // the store streamed it, decoded; nothing when no such row is linked there.
    static std::optional<QMap<QString, QVariant>> storedRow()
    {
        QString const hex = test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(v.data) FROM value v JOIN object p ON v.object_id = p.id JOIN object s ON "
                           "p.parent_id = s.id JOIN object u ON s.parent_id = u.id WHERE v.name = "
                           "'color_adjust_presets' AND p.field_name = 'property_widget_settings' AND s.field_name = "
                           "'settings/ui_settings' AND u.field_name = 'ui_root';"));
        if (hex.isEmpty() || hex.contains(QLatin1Char('\n')) || hex.startsWith(QLatin1Char('<')))
            return std::nullopt;
        QByteArray const bytes = QByteArray::fromHex(hex.toLatin1());
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_5_15);
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok || value.userType() != QMetaType::QVariantMap)
            return std::nullopt;
        return value.toMap();
    }

    QString liveKey() const { return QString::number(core()->scenes().liveID()); }
    QString globalKey() const { return QString::number(core()->scenes().globalID()); }

    // The composed live frame once three fresh frames in a row agree.
    QImage settledFrame()
    {
        settle();
        auto last = video()->currentLiveFrame();
        QImage previous;
        QImage settled;
        int fresh = 0;
        test_support::eventuallyRunningEvents(
            [&] {
                auto const frame = video()->currentLiveFrame();
                if (!frame || frame == last)
                    return false;
                last = frame;
                QImage const image = frame->image().convertToFormat(QImage::Format_ARGB32);
                ++fresh;
                if (fresh >= 3 && !previous.isNull() && previous.size() == image.size() &&
                    test_support::largestChannelDifference(previous, image) == 0) {
                    settled = image;
                    return true;
                }
                previous = image;
                return false;
            },
            10000);
        return settled;
    }

    core::video::box::IBox* live = nullptr;
    LayerPtr engineLayer;
    int layerId = 0;
    std::unique_ptr<QWidget> panelHost;
    ui::tools::ColorAdjustWidget* panel = nullptr;
};

} // namespace color_adjust_test
