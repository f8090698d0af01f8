#pragma once

// The balloons as the lite layout opens them: the top bar on a real engine root that composes frames (as while the
// main window is shown), with a real interface application object for the theme and the icons. The live scene holds
// one layer, selected, playing a still picture whose quarters differ in colour, placed so that every way of fitting
// it and every turn shows in the composed frame. Pointer and keyboard go through the X server (xdotool), as the
// balloon is a popup that grabs both. At 72 DPI a design point is a pixel.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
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
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/video/ballooned/number_edit_slider.h"
#include "ui/video/ballooned/palette.h"
#include "ui/video/ballooned/transform.h"
#include "ui/video/ballooned/zoom.h"
#include "ui/video/top_bar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace core::facade {

inline void PrintTo(LayerTransformInfo const& t, std::ostream* out)
{
    *out << "turn " << t.rotation << (t.flipHorizontal ? " flipH" : "") << (t.flipVertical ? " flipV" : "") << " zoom "
         << t.scale << " at " << t.position.x() << ',' << t.position.y() << " mode " << t.scaleBehavior;
}

inline void PrintTo(LayerPalette const& p, std::ostream* out)
{
    *out << (p.greyscale ? "grey " : "") << p.brightness << '/' << p.contrast << '/' << p.saturation << '/' << p.red
         << '/' << p.green << '/' << p.blue;
}

} // namespace core::facade

namespace balloons_fixture {

using core::facade::LayerPalette;
using core::facade::Layers;
using core::facade::LayerTransformInfo;

// The three popup tools of the bar, left to right.
enum class Kind
{
    Transform = 0,
    Zoom = 1,
    Palette = 2,
};

// Everything the balloons edit on a layer.
struct Looks
{
    LayerTransformInfo transform;
    LayerPalette palette;
    float radius = 0.0f;
    int opacity = 100;

    bool operator==(Looks const& other) const
    {
        return transform == other.transform && palette == other.palette && radius == other.radius &&
               opacity == other.opacity;
    }
};

inline void PrintTo(Looks const& looks, std::ostream* out)
{
    core::facade::PrintTo(looks.transform, out);
    *out << "; palette ";
    core::facade::PrintTo(looks.palette, out);
    *out << "; radius " << looks.radius << "; opacity " << looks.opacity;
}

// The widgets of a class inside the widget, top to bottom, then left to right.
template <class T> std::vector<T*> inReadingOrder(QWidget* inside)
{
    std::vector<T*> found;
    for (QObject* const child : inside->findChildren<QObject*>())
        if (T* const widget = dynamic_cast<T*>(child))
            found.push_back(widget);
    auto const place = [inside](T* widget) { return widget->mapTo(inside, QPoint(0, 0)); };
    std::stable_sort(found.begin(), found.end(), [&](T* a, T* b) {
        QPoint const pa = place(a);
        QPoint const pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

class BalloonsTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(Rendering::AsWhileShown);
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
        ASSERT_EQ(live->layers().size(), 1);
        engineLayer->setLock(false);
        engineLayer->setHidden(false);
        engineLayer->setGeometryIfAllowed(layerGeometry());
        ASSERT_EQ(engineLayer->geometry(), layerGeometry());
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
        layerId = layers().order(live->id()).value(0);
        ASSERT_NE(layerId, 0);
        setPlainLooks();
        ASSERT_TRUE(layers().selectLayer(layerId));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pictureShown(); }))
            << "the engine does not compose the picture";

        bar = std::make_unique<ui::video::TopBar>(core(), services());
        bar->resize(static_cast<int>(ui::common::types::DPIX(900)), static_cast<int>(ui::common::types::DPIY(46)));
        // Its right end, where the balloons' buttons are, at the screen's right edge: at 200 % the bar is wider
        // than the test's screen.
        bar->move(QApplication::primaryScreen()->geometry().right() + 1 - bar->width(), 0);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        settle();
    }

    void TearDown() override
    {
        bar.reset();
        engineLayer.reset();
        settle();
        stopInterface();
    }

public:
    // For the tables of the tests, whose rows act on the fixture.
    Layers& layers() const { return core()->layers(); }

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

    // The layer as it starts: plain in every respect the balloons edit.
    void setPlainLooks() const
    {
        layers().setTransform(layerId, LayerTransformInfo());
        layers().setPalette(layerId, LayerPalette());
        layers().setCornerRadius(layerId, 0.0f);
        layers().setOpacity(layerId, 100);
    }

    Looks looks() const
    {
        Looks made;
        if (auto const info = layers().layer(layerId))
            made.transform = info->transform;
        made.palette = layers().palette(layerId).value_or(LayerPalette());
        made.radius = layers().cornerRadius(layerId).value_or(-1.0f);
        made.opacity = layers().opacity(layerId).value_or(-1);
        return made;
    }

    QImage liveImage() const
    {
        auto const frame = video()->currentLiveFrame();
        return frame ? frame->image().convertToFormat(QImage::Format_ARGB32) : QImage();
    }

    // The picture's red quarter where the layer fits it in, across its width and centred.
    bool pictureShown() const
    {
        QImage const image = liveImage();
        if (image.isNull())
            return false;
        QRectF const layer = layerGeometry();
        double const width = layer.width() * image.width();
        double const height = width * 40 / 96;
        double const top = layer.center().y() * image.height() - height / 2;
        QColor const colour =
            image.pixelColor(int(layer.left() * image.width() + width / 4), int(top + height * 0.6 / 2 + 2));
        return colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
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

    // The bar the helpers click: the test's own, or one the test names (the main window's); null goes back to the
    // test's own.
    void useBar(ui::video::TopBar* other) { otherBar = other; }
    ui::video::TopBar* activeBar() const { return otherBar ? otherBar : bar.get(); }

    // The bar's transform, zoom and colour-adjustment buttons, left to right: the drop-down buttons that are no tabs.
    ui::controls::tabs::ComboTabButtonIcon* popupButton(Kind kind) const
    {
        ui::video::TopBar* const shown = activeBar();
        if (!shown)
            return nullptr;
        auto* const tabs = shown->findChild<ui::controls::tabs::TabBar*>();
        std::vector<ui::controls::tabs::ComboTabButtonIcon*> buttons;
        for (auto* const button : inReadingOrder<ui::controls::tabs::ComboTabButtonIcon>(shown))
            if (!tabs || !tabs->tabButtons().contains(button))
                buttons.push_back(button);
        std::size_t const index = static_cast<std::size_t>(kind);
        return index < buttons.size() ? buttons[index] : nullptr;
    }

    // The shown balloon content of that class, else null.
    template <class T> static T* shownContent()
    {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* const content = dynamic_cast<T*>(window))
                return content;
            for (QObject* const child : window->findChildren<QObject*>())
                if (auto* const content = dynamic_cast<T*>(child); content && content->isVisible())
                    return content;
        }
        return nullptr;
    }

    // Clicks the bar's button as a user does and waits for the balloon with that content.
    template <class T> T* open(Kind kind)
    {
        auto* const button = popupButton(kind);
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        click(button);
        T* shown = nullptr;
        test_support::eventuallyRunningEvents([&] {
            shown = shownContent<T>();
            return shown && QTest::qWaitForWindowExposed(shown->window(), 100);
        });
        settle(100);
        return shown;
    }

    // Clicks the empty middle of the bar, outside the balloon, which closes it as it does for a user; waits until no
    // balloon content shows.
    void closeBalloon()
    {
        ui::video::TopBar* const shown = activeBar();
        click(shown, QPoint(shown->width() * 3 / 5, shown->height() / 2));
        EXPECT_TRUE(test_support::eventuallyRunningEvents([] {
            return !shownContent<ui::video::ballooned::Transform>() && !shownContent<ui::video::ballooned::Zoom>() &&
                   !shownContent<ui::video::ballooned::Palette>();
        })) << "the balloon stayed open";
        settle();
    }

    // A left click through the X server at the widget's point (its centre by default).
    // A click where the one before was, sooner than the double-click interval, waits that long first: the window
    // system would make a double click of the two.
    static void click(QWidget* widget, QPoint local = QPoint(-1, -1))
    {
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

    static void doubleClick(QWidget* widget, QPoint local)
    {
        QPoint const global = widget->mapToGlobal(local);
        ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                              QString::number(global.y()), QStringLiteral("click"),
                                              QStringLiteral("--repeat"), QStringLiteral("2"),
                                              QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
        settle(50);
    }

    // Types the number into the field as a user does: a click into it, everything selected, the digits.
    static void typeInto(ui::controls::NumberEdit* field, QString const& digits)
    {
        click(field->lineEdit());
        ASSERT_TRUE(field->lineEdit()->hasFocus() || field->hasFocus() ||
                    field->isAncestorOf(QApplication::focusWidget()))
            << "the field took no focus";
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), digits}));
        settle(50);
    }

    // Clicks a slider at its end: the value goes to the range's end on that side.
    static void clickSliderEnd(QSlider* slider, bool right)
    {
        click(slider, QPoint(right ? slider->width() - 1 : 0, slider->height() / 2));
    }

    // Chooses a row of a drop-down list as a user does: opens it, then clicks the row.
    static void chooseRow(ui::controls::ComboBox* combo, int row)
    {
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

    // The editors' own parts.
    static std::vector<ui::video::ballooned::NumberEditSlider*> numberSliders(QWidget* balloon)
    {
        return inReadingOrder<ui::video::ballooned::NumberEditSlider>(balloon);
    }
    static ui::controls::NumberEdit* fieldOf(QWidget* part) { return part->findChild<ui::controls::NumberEdit*>(); }
    static ui::controls::Slider* sliderOf(QWidget* part) { return part->findChild<ui::controls::Slider*>(); }
    static ui::controls::IconedButton* resetOf(QWidget* balloon)
    {
        return balloon->findChild<ui::controls::IconedButton*>();
    }
    // Crop, then rotate counter-clockwise, rotate clockwise, flip horizontally, flip vertically.
    static std::vector<ui::controls::FlatButton*> flatButtons(QWidget* balloon)
    {
        return inReadingOrder<ui::controls::FlatButton>(balloon);
    }
    static ui::controls::FlatButton* cropOf(QWidget* balloon) { return flatButtons(balloon).at(0); }
    // The colour rows' sliders, top to bottom: brightness, contrast, saturation, red, green, blue.
    static std::vector<ui::controls::Slider*> colourSliders(QWidget* balloon)
    {
        return inReadingOrder<ui::controls::Slider>(balloon);
    }

    test_support::TempFolder folder;
    QSharedPointer<core::video::layer::ILayer> engineLayer;
    int layerId = 0;
    std::unique_ptr<ui::video::TopBar> bar;
    ui::video::TopBar* otherBar = nullptr;
};

} // namespace balloons_fixture
