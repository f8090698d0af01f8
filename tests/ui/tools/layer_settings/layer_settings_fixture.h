#pragma once

// The layer-settings panel on a real engine root that composes frames at 1280 x 720 (as while the main window is
// shown), with a real interface application object for the theme and the icons. The live scene holds one layer,
// selected, playing a still picture whose quarters differ in colour, placed so that every way of fitting it and
// every turn shows in the composed frame. Pointer and keyboard go through the X server (xdotool). At 72 DPI a design
// point is a pixel.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/eventually.h"
#include "tests/support/frame_compare.h"
#include "tests/support/player_source.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/slider.h"
#include "ui/tools/common/slidered_number_field.h"
#include "ui/tools/layer_settings/layer_settings.h"
#include "ui/tools/layer_settings/layer_settings_presenter.h"
#include "ui/tools/layer_settings/source_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace core::facade {

inline void PrintTo(LayerTransformInfo const& t, std::ostream* out)
{
    *out << "turn " << t.rotation << (t.flipHorizontal ? " flipH" : "") << (t.flipVertical ? " flipV" : "") << " zoom "
         << t.scale << " at " << t.position.x() << ',' << t.position.y() << " mode " << t.scaleBehavior;
}

} // namespace core::facade

namespace layer_settings_fixture {

using core::facade::Layers;
using core::facade::LayerTransformInfo;

// What the panel edits on a layer besides its place.
struct Looks
{
    LayerTransformInfo transform;
    float radius = 0.0f;
    int opacity = 100;

    bool operator==(Looks const& other) const
    {
        return transform == other.transform && radius == other.radius && opacity == other.opacity;
    }
};

inline void PrintTo(Looks const& looks, std::ostream* out)
{
    core::facade::PrintTo(looks.transform, out);
    *out << "; radius " << looks.radius << "; opacity " << looks.opacity;
}

class LayerSettingsTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(Rendering::AsWhileShown);
        ASSERT_TRUE(video()->setResolutionType(core::video::resolution::Type::P720));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return frameSize() == QSize(1280, 720); }))
            << "the output is " << frameSize().width() << 'x' << frameSize().height();
        writePicture();
        core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        // The tests of a suite share one home folder: the scene starts with one layer each time, free to move.
        live->setPipMode(core::video::pip::FreePip);
        auto const present = live->layers();
        for (int i = 1; i < present.size(); ++i)
            live->removeLayer(present[i]);
        engineLayer = present.empty() ? live->createLayer() : present.front();
        ASSERT_TRUE(engineLayer);
        engineLayer->setLock(false);
        engineLayer->setHidden(false);
        engineLayer->setGeometryIfAllowed(layerGeometry());
        core::video::player::Player& player = *engineLayer->player();
        auto const picture = QSharedPointer<core::video::source::info::ImageInfo>::create(picturePath());
        // The picture is read on Qt's pool while the player's clock stands still between its ticks.
        ASSERT_TRUE(test_support::showSource(
            player, picture,
            [&] {
                auto const source = player.currentSource();
                return source && source->info() == picture && source->state() == core::video::source::Source::Ready;
            },
            40, std::chrono::milliseconds(50)))
            << "the picture did not load";
        // The player's clocks run again, so that sources put on the layer later come by themselves.
        player.setClock({});
        player.factoryQueue().setClock({});
        layerId = layers().order(live->id()).value(0);
        ASSERT_NE(layerId, 0);
        setPlainLooks();
        ASSERT_TRUE(layers().selectLayer(layerId));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !settledFrame().isNull(); }))
            << "the engine composes no frame";

        panel = std::make_unique<ui::tools::layer_settings::LayerSettings>(core());
        panel->resize(int(ui::common::types::DPIX(300)), panel->sizeHint().height());
        panel->move(20, 20);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settle(100);
    }

    void TearDown() override
    {
        panel.reset();
        engineLayer.reset();
        settle();
        stopInterface();
    }

public:
    Layers& layers() const { return core()->layers(); }
    QSize frameSize() const { return core()->preview().frameSize(); }

    static QRectF layerGeometry() { return QRectF(0.2, 0.15, 0.5, 0.7); }

    QString picturePath() const { return QString::fromStdString(folder.str()) + QStringLiteral("/quarters.png"); }

    // 96 by 40: wider than the layer, so that fitting by height, by width, inside and over it all differ; four
    // quarters of their own colour and a bar along the top, so that each turn and flip shows.
    void writePicture() const
    {
        QImage picture(96, 40, QImage::Format_ARGB32);
        QPainter painter(&picture);
        painter.fillRect(0, 0, 48, 20, QColor(220, 40, 40));
        painter.fillRect(48, 0, 48, 20, QColor(40, 200, 60));
        painter.fillRect(0, 20, 48, 20, QColor(50, 70, 230));
        painter.fillRect(48, 20, 48, 20, QColor(230, 220, 60));
        painter.fillRect(0, 0, 96, 4, QColor(250, 250, 250));
        painter.end();
        ASSERT_TRUE(picture.save(picturePath()));
    }

    void setPlainLooks() const { apply(Looks()); }

    void apply(Looks const& wanted) const
    {
        layers().setTransform(layerId, wanted.transform);
        layers().setCornerRadius(layerId, wanted.radius);
        layers().setOpacity(layerId, wanted.opacity);
    }

    Looks looks() const
    {
        Looks made;
        if (auto const info = layers().layer(layerId))
            made.transform = info->transform;
        made.radius = layers().cornerRadius(layerId).value_or(-1.0f);
        made.opacity = layers().opacity(layerId).value_or(-1);
        return made;
    }

    QRectF geometry() const
    {
        auto const info = layers().layer(layerId);
        return info ? info->geometry : QRectF();
    }

    // A frame composed after everything done so far: queued reports and write-backs run first, then new frames are
    // taken until two in a row match. A null image when the engine composes none for ten seconds.
    QImage settledFrame()
    {
        settle();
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

    // The panel's control of that name.
    template <class T> T* part(char const* name) const
    {
        T* const found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::controls::NumberEdit* editor(char const* name) const { return part<ui::controls::NumberEdit>(name); }
    ui::tools::SlideredNumberField* field(char const* name) const { return part<ui::tools::SlideredNumberField>(name); }
    static ui::controls::NumberEdit* boxOf(QWidget* field) { return field->findChild<ui::controls::NumberEdit*>(); }
    static ui::controls::Slider* sliderOf(QWidget* field) { return field->findChild<ui::controls::Slider*>(); }
    ui::tools::layer_settings::SourceWidget* sourceRow() const
    {
        return panel->findChild<ui::tools::layer_settings::SourceWidget*>();
    }

    // A left click through the X server at the widget's point (its centre by default). A click where the one before
    // was, sooner than the double-click interval, waits that long first: the window system would make a double
    // click of the two.
    static void click(QWidget* widget, QPoint local = QPoint(-1, -1))
    {
        ASSERT_NE(widget, nullptr);
        QPoint const at = widget->mapToGlobal(local == QPoint(-1, -1) ? widget->rect().center() : local);
        static QElapsedTimer sinceLast;
        static QPoint lastAt;
        if (sinceLast.isValid() && (at - lastAt).manhattanLength() < 10 &&
            sinceLast.elapsed() < QApplication::doubleClickInterval() + 50)
            QTest::qWait(int(QApplication::doubleClickInterval() + 50 - sinceLast.elapsed()));
        ASSERT_TRUE(video_panel_fixture::clickAt(at));
        sinceLast.start();
        lastAt = at;
        settle(50);
    }

    // Types the number into the field as a user does: a click into it, everything selected, the digits.
    static void typeInto(ui::controls::NumberEdit* field, QString const& digits)
    {
        ASSERT_NE(field, nullptr);
        click(field->lineEdit());
        ASSERT_TRUE(field->lineEdit()->hasFocus() || field->isAncestorOf(QApplication::focusWidget()))
            << "the field took no focus";
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), digits}));
        settle(50);
    }

    // Clicks a slider at its end: the value goes to the range's end on that side.
    static void clickSliderEnd(QSlider* slider, bool right)
    {
        ASSERT_NE(slider, nullptr);
        click(slider, QPoint(right ? slider->width() - 1 : 0, slider->height() / 2));
    }

    // Chooses a row of a drop-down list as a user does: opens it, then clicks the row.
    static void chooseRow(ui::controls::ComboBox* combo, int row)
    {
        ASSERT_NE(combo, nullptr);
        click(combo);
        ui::controls::ComboBoxView* view = nullptr;
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            view = combo->findChild<ui::controls::ComboBoxView*>();
            return view && view->isVisible();
        })) << "the list did not open";
        settle(200);
        QRect const rowRect = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(rowRect.isValid());
        click(view->viewport(), rowRect.center());
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !view->isVisible(); }))
            << "the list stayed open";
        settle(50);
    }

    // The box of pixels of that colour (each channel within the tolerance) in the image; empty when there is none.
    static QRect boundsOf(QImage const& image, QColor const& colour, int tolerance = 0)
    {
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    }

    test_support::TempFolder folder;
    QSharedPointer<core::video::layer::ILayer> engineLayer;
    int layerId = 0;
    std::unique_ptr<ui::tools::layer_settings::LayerSettings> panel;
};

} // namespace layer_settings_fixture
