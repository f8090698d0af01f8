// What the panel shows of the selected layer and how it follows it: pixels and their ranges at two output sizes,
// typed values coming back as typed, the lock, the native-size icon with its balloon, the crop row, the selection
// changed, the layer removed while the panel shows, and a panel without facades.

#include "tests/support/pdf_fixtures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"
#include "ui/tools/layer_settings/layer_native_size_button.h"

#include <QTimer>

#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using Resolution = core::video::resolution::Type;
using layer_settings_fixture::LayerSettingsTest;

class LayerSettingsPanel : public LayerSettingsTest
{
protected:
    struct Shown
    {
        int x, y, w, h;
        bool operator==(Shown const& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };

    Shown shown() const
    {
        return {editor("layerSettingsX")->value(), editor("layerSettingsY")->value(), editor("layerSettingsW")->value(),
                editor("layerSettingsH")->value()};
    }

    bool shows(Shown const& wanted)
    {
        return test_support::eventuallyRunningEvents([&] { return shown() == wanted; }, 3000);
    }
};

std::string describe(QRectF const& r)
{
    return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x' +
           std::to_string(r.height());
}

// The editors show the layer's rectangle in output pixels with their ranges, follow a change of the output size
// while the fractions stay, and hand typed pixels on as fractions of the output.
TEST_F(LayerSettingsPanel, ShowsPixelsOfTheOutputAndHandsFractionsOn)
{
    ASSERT_TRUE(layers().setGeometry(layerId, QRectF(0.25, 0.25, 0.5, 0.5)));
    EXPECT_TRUE(shows({320, 180, 640, 360}));

    ASSERT_TRUE(video()->setResolutionType(Resolution::P1080));
    EXPECT_TRUE(shows({480, 270, 960, 540}));
    EXPECT_EQ(geometry(), QRectF(0.25, 0.25, 0.5, 0.5)) << "the output size moved the layer";
    struct Range
    {
        char const* editor;
        int min, max;
    };
    for (Range const& r : {Range{"layerSettingsX", -960, 1920}, Range{"layerSettingsY", -540, 1080},
                           Range{"layerSettingsW", 0, 1920}, Range{"layerSettingsH", 0, 1080}}) {
        SCOPED_TRACE(r.editor);
        EXPECT_EQ(editor(r.editor)->minValue(), r.min);
        EXPECT_EQ(editor(r.editor)->maxValue(), r.max);
    }

    typeInto(editor("layerSettingsW"), QStringLiteral("1920"));
    click(part<QWidget>("layerSettingsTitle"));
    EXPECT_EQ(geometry(), QRectF(0.25, 0.25, 1.0, 0.5));
}

// Pixels typed come back as typed once the layer reports them, also where the fraction times the output size lands
// just under the whole number (13 / 720 * 720 is 12.999... in double).
TEST_F(LayerSettingsPanel, TypedPixelsComeBackAsTyped)
{
    struct Case
    {
        Resolution output;
        char const* editor;
        char const* digits;
        int value;
    };
    for (Case const& c :
         {Case{Resolution::P720, "layerSettingsH", "13", 13}, Case{Resolution::P720, "layerSettingsY", "49", 49},
          Case{Resolution::P1080, "layerSettingsH", "39", 39}, Case{Resolution::P1080, "layerSettingsX", "123", 123}}) {
        SCOPED_TRACE(c.digits);
        ASSERT_TRUE(video()->setResolutionType(c.output));
        settle(100);
        typeInto(editor(c.editor), QString::fromLatin1(c.digits));
        // Leaving the field sets all four back from what the layer reported.
        click(part<QWidget>("layerSettingsTitle"));
        settle(100);
        EXPECT_EQ(editor(c.editor)->value(), c.value);
    }
}

// Percents typed come back as typed too, where the stored float times 100 lands just under the whole number (0.29f
// is 0.2899999..., 1.15f is 1.1499999...).
TEST_F(LayerSettingsPanel, TypedPercentsComeBackAsTyped)
{
    struct Case
    {
        char const* field;
        char const* digits;
        int value;
    };
    for (Case const& c : {Case{"layerSettingsCornerRadius", "29", 29}, Case{"layerSettingsZoom", "115", 115},
                          Case{"layerSettingsZoom", "129", 129}}) {
        SCOPED_TRACE(c.digits);
        typeInto(boxOf(field(c.field)), QString::fromLatin1(c.digits));
        click(part<QWidget>("layerSettingsTitle"));
        settle(100);
        EXPECT_EQ(boxOf(field(c.field))->value(), c.value);
        EXPECT_EQ(field(c.field)->value(), c.value);
    }
}

// A locked layer disables the four place and size editors and nothing else; the panel still turns it.
TEST_F(LayerSettingsPanel, ALockDisablesOnlyThePlaceAndSize)
{
    char const* const placeAndSize[] = {"layerSettingsX", "layerSettingsY", "layerSettingsW", "layerSettingsH"};
    char const* const others[] = {"layerSettingsRotateCounterClockwise",
                                  "layerSettingsRotateClockwise",
                                  "layerSettingsFlipHorizontal",
                                  "layerSettingsFlipVertical",
                                  "layerSettingsScaleBehavior",
                                  "layerSettingsZoom",
                                  "layerSettingsCornerRadius",
                                  "layerSettingsOpacity",
                                  "layerSettingsCrop",
                                  "layerSettingsBack"};
    ASSERT_TRUE(layers().setLocked(layerId, true));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !editor("layerSettingsX")->isEnabled(); }));
    for (char const* const name : placeAndSize)
        EXPECT_FALSE(part<QWidget>(name)->isEnabled()) << name;
    for (char const* const name : others)
        EXPECT_TRUE(part<QWidget>(name)->isEnabled()) << name;

    click(part<QWidget>("layerSettingsRotateClockwise"));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return looks().transform.rotation == 1; }));

    ASSERT_TRUE(layers().setLocked(layerId, false));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return editor("layerSettingsX")->isEnabled(); }));
    for (char const* const name : placeAndSize)
        EXPECT_TRUE(part<QWidget>(name)->isEnabled()) << name;
}

// The icon shows while the layer's size differs from the picture's; its balloon's button fits the layer to the
// picture's 96 x 40 pixels and the icon goes.
TEST_F(LayerSettingsPanel, ScaleToSourceSizeFitsTheLayer)
{
    auto* const native = part<ui::tools::layer_settings::LayerNativeSizeButton>("layerSettingsNativeSize");
    auto* const icon = native->findChild<ui::controls::FlatButton*>();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return icon->isVisible(); }))
        << "a 640 x 504 layer of a 96 x 40 picture shows no icon";
    click(icon);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return native->isBalloonShown(); }));
    ui::controls::FlatButton* fit = nullptr;
    for (QWidget* const window : QApplication::topLevelWidgets())
        for (auto* const button : window->findChildren<ui::controls::FlatButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("Scale to source size"))
                fit = button;
    ASSERT_NE(fit, nullptr);
    click(fit);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !native->isBalloonShown(); }));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QRectF const g = geometry();
        return qFuzzyCompare(g.width() * 1280, 96.0) && qFuzzyCompare(g.height() * 720, 40.0);
    })) << describe(geometry());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !icon->isVisible(); }, 10000))
        << "the icon stayed at the source's size";
    EXPECT_TRUE(shows({shown().x, shown().y, 96, 40}));
}

// Selecting another layer shows every value of that one, and selecting the first again shows its own.
TEST_F(LayerSettingsPanel, FollowsTheSelectedLayer)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    auto const second = live->createLayer();
    ASSERT_TRUE(second);
    second->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.25, 0.25));
    int const secondId = layers().order(live->id()).value(1);
    ASSERT_NE(secondId, 0);
    core::facade::LayerTransformInfo turned;
    turned.rotation = 2;
    turned.flipVertical = true;
    turned.scale = 2.0f;
    turned.scaleBehavior = 3;
    ASSERT_TRUE(layers().setTransform(secondId, turned));
    ASSERT_TRUE(layers().setOpacity(secondId, 40));
    ASSERT_TRUE(layers().setCornerRadius(secondId, 0.2f));
    ASSERT_TRUE(layers().setLocked(secondId, true));

    ASSERT_TRUE(layers().selectLayer(secondId));
    EXPECT_TRUE(shows({640, 360, 320, 180}));
    EXPECT_EQ(panel->presenter()->layer(), secondId);
    EXPECT_EQ(boxOf(field("layerSettingsZoom"))->value(), 200);
    EXPECT_EQ(boxOf(field("layerSettingsOpacity"))->value(), 40);
    EXPECT_EQ(boxOf(field("layerSettingsCornerRadius"))->value(), 20);
    EXPECT_EQ(part<ui::controls::ComboBox>("layerSettingsScaleBehavior")->currentIndex(), 3);
    EXPECT_EQ(part<ui::controls::FlatButton>("layerSettingsFlipVertical")->activatedStateId(), 1);
    EXPECT_EQ(part<ui::controls::FlatButton>("layerSettingsFlipHorizontal")->activatedStateId(), 0);
    EXPECT_FALSE(editor("layerSettingsX")->isEnabled());

    ASSERT_TRUE(layers().selectLayer(layerId));
    EXPECT_TRUE(shows({256, 108, 640, 504}));
    EXPECT_EQ(boxOf(field("layerSettingsZoom"))->value(), 100);
    EXPECT_EQ(part<ui::controls::ComboBox>("layerSettingsScaleBehavior")->currentIndex(), 0);
    EXPECT_TRUE(editor("layerSettingsX")->isEnabled());
}

// The layer removed while the panel shows it. In the live scene the selection moves on to the layer left, and so
// does the panel. Outside it the selection keeps naming the removed layer: the panel lets it go, its edits reach
// neither it nor the layer left, and the layer selected afterwards is edited.
TEST_F(LayerSettingsPanel, ALayerRemovedWhileShownIsLetGo)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_TRUE(live->createLayer());
    int const liveKept = layers().order(live->id()).value(1);
    ASSERT_NE(liveKept, 0);
    ASSERT_TRUE(layers().removeLayer(layerId));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return panel->presenter()->layer() == liveKept; }));

    core::video::box::IBox* const other = sceneAt(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->id(), live->id());
    int const removed = layers().addLayer(other->id());
    int const kept = layers().addLayer(other->id());
    ASSERT_NE(removed, 0);
    ASSERT_NE(kept, 0);
    ASSERT_TRUE(layers().selectLayer(removed));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return panel->presenter()->layer() == removed; }));
    auto const transformOf = [&](int id) {
        auto const info = layers().layer(id);
        return info ? info->transform : core::facade::LayerTransformInfo();
    };
    core::facade::LayerTransformInfo const removedTransform = transformOf(removed);
    std::optional<int> const removedOpacity = layers().opacity(removed);

    ASSERT_TRUE(layers().removeLayer(removed));
    settle(100);
    ASSERT_EQ(layers().selectedLayer(), removed) << "the selection moved on: nothing left to check";
    EXPECT_EQ(panel->presenter()->layer(), 0);
    for (char const* const name : {"layerSettingsRotateClockwise", "layerSettingsFlipHorizontal"})
        click(part<QWidget>(name));
    typeInto(boxOf(field("layerSettingsOpacity")), QStringLiteral("10"));
    click(part<QWidget>("layerSettingsTitle"));
    settle(200);
    EXPECT_EQ(transformOf(removed), removedTransform) << "the removed layer was edited";
    EXPECT_EQ(layers().opacity(removed), removedOpacity);
    EXPECT_EQ(layers().opacity(kept), 100);
    EXPECT_EQ(transformOf(kept), core::facade::LayerTransformInfo());

    ASSERT_TRUE(layers().selectLayer(kept));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return panel->presenter()->layer() == kept; }));
    click(part<QWidget>("layerSettingsRotateClockwise"));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return transformOf(kept).rotation == 1; }));
}

// The crop row follows the item the layer plays: shown for a picture, hidden for a colour or a PDF document, which
// have nothing to crop, also when another item of the same playlist is activated.
TEST_F(LayerSettingsPanel, TheCropRowFollowsTheSourcesKind)
{
    auto* const row = part<QWidget>("layerSettingsCropRow");
    EXPECT_TRUE(row->isVisible());
    core::facade::SourceChoice colour;
    colour.kind = core::video::source::info::Type::Blank;
    colour.color = Qt::blue;
    ASSERT_TRUE(layers().placeSources(layerId, {colour}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !row->isVisible(); }));

    QString const pdf = QString::fromStdString(folder.str()) + QStringLiteral("/page.pdf");
    ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4PortraitPoints}));
    core::facade::SourceChoice picture;
    picture.kind = core::video::source::info::Type::Image;
    picture.id = picturePath();
    core::facade::SourceChoice document;
    document.kind = core::video::source::info::Type::Pdf;
    document.id = pdf;
    ASSERT_TRUE(layers().setAsPlaylist(layerId, true));
    ASSERT_TRUE(layers().placeSources(layerId, {picture, document}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return row->isVisible(); }));
    QList<core::facade::PlaylistItem> const items = layers().playlist(layerId);
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(layers().activateItem(layerId, items[1].id));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !row->isVisible(); }, 10000)) << "a PDF item";
    ASSERT_TRUE(layers().activateItem(layerId, items[0].id));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return row->isVisible(); }, 10000)) << "a picture item";
}

// A change of the interface language fills the scale-behaviour list anew and keeps the entry chosen.
TEST_F(LayerSettingsPanel, ALanguageChangeKeepsTheScaleBehaviour)
{
    core::facade::LayerTransformInfo transform;
    transform.scaleBehavior = 2;
    ASSERT_TRUE(layers().setTransform(layerId, transform));
    auto* const list = part<ui::controls::ComboBox>("layerSettingsScaleBehavior");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->currentIndex() == 2; }));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    settle(100);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->currentIndex(), 2);
}

using LayerSettingsAlone = test_support::ThemedWidgets;

// Built without facades the panel shows its texts and its controls drive nothing.
TEST_F(LayerSettingsAlone, WithoutFacadesDrivesNothing)
{
    ui::tools::layer_settings::LayerSettings panel(nullptr);
    showTopLevel(&panel);
    EXPECT_EQ(panel.title(), QStringLiteral("Layer Settings"));
    EXPECT_EQ(panel.presenter()->layer(), 0);
    panel.presenter()->setGeometry(1, 2, 3, 4);
    panel.presenter()->changeRotation(ui::tools::layer_settings::viewmodel::RotateDirection::Clockwise);
    panel.presenter()->setOpacity(10);
    panel.presenter()->stopEdit();
    panel.presenter()->fitLayer();
}

} // namespace
