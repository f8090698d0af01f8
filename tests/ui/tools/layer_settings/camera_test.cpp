// Typed pixels seen by an application that reads the virtual camera: the engine root's own virtual device activates
// the camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's pipewiresrc reads the
// camera's node at 1280 x 720, the output's own size.

#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "core/facade/scenes.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/tools/layer_settings/layer_settings.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using camera_reader::CameraReader;
using video_panel_fixture::waitUntil;

class LayerSettingsCamera : public camera_session::CameraSession
{
protected:
    LayerSettingsCamera() : CameraSession("layer-settings") {}

    // The reader and the panel go before the base tears down the session, as the reader uses its
    // camera node and the panel was built on its facades.
    void TearDown() override
    {
        reader.reset();
        panel.reset();
        CameraSession::TearDown();
    }

    // Gives null when the panel has no number editor of that name; typeInto checks for it.
    ui::controls::NumberEdit* editor(char const* name) const
    {
        return panel->findChild<ui::controls::NumberEdit*>(QString::fromLatin1(name));
    }

    // Replaces a field's value through real pointer and key input rather than setValue(), so the
    // path from the keyboard to the layer is tested too.
    static void typeInto(ui::controls::NumberEdit* field, QString const& digits)
    {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(video_panel_fixture::clickAt(field->lineEdit()->mapToGlobal(field->lineEdit()->rect().center())));
        // Keys go to whatever has the focus, so nothing is typed until the line edit has it.
        ASSERT_TRUE(waitUntil([&] { return field->lineEdit()->hasFocus(); }, 3000)) << "the field took no focus";
        // Selecting everything makes the digits replace the old value instead of being inserted
        // into it.
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), digits}));
        // Keeps the event loop running for a moment, so that the last keys are handled before the
        // next field is clicked.
        QTest::qWait(100);
    }

    // The box of the pixels near the colour; the camera's frames come as YUV, so each channel may move a little.
    static QRect boundsOf(QImage const& image, QColor const& colour, int tolerance)
    {
        // Starts null, and uniting a null rectangle with a pixel gives that pixel. Matches at
        // (320, 180) and (959, 539) grow it to a box 640 wide and 360 high; without a match it
        // stays null.
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                // The limit is inclusive and per channel: for (220, 40, 40) and a tolerance of 40,
                // red may be 180 to 255, green and blue 0 to 80.
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    }

    std::unique_ptr<ui::tools::layer_settings::LayerSettings> panel;
    std::unique_ptr<CameraReader> reader;
};

TEST_F(LayerSettingsCamera, TypedPixelsPutTheLayersEdgesThereInTheCamerasFrame)
{
    // The typed pixels are fractions of the frame size, so the numbers below hold only once the
    // preview reports 1280 x 720.
    ASSERT_TRUE(root->videoCore()->setResolutionType(core::video::resolution::Type::P720));
    ASSERT_TRUE(waitUntil([&] { return facades->preview().frameSize() == QSize(1280, 720); }));
    core::facade::Layers& layers = facades->layers();
    int const scene = facades->scenes().liveID();
    ASSERT_GE(scene, 0);
    // With the other layers gone, nothing can cover the coloured one or add its colour elsewhere.
    for (int const id : layers.order(scene))
        layers.removeLayer(id);
    int const layer = layers.addLayer(scene);
    ASSERT_NE(layer, 0);
    QColor const colour(220, 40, 40);
    core::facade::SourceChoice choice;
    choice.kind = core::video::source::info::Type::Blank;
    choice.color = colour;
    ASSERT_TRUE(layers.placeSources(layer, {choice}));
    // In pixels this is X 128, Y 72, W 384, H 216. All four differ from what is typed later, so
    // each field has to do its part.
    ASSERT_TRUE(layers.setGeometry(layer, QRectF(0.1, 0.1, 0.3, 0.3)));
    ASSERT_TRUE(layers.selectLayer(layer));

    panel = std::make_unique<ui::tools::layer_settings::LayerSettings>(facades.get());
    panel->resize(300, panel->sizeHint().height());
    panel->move(20, 20);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // 0.3 x 1280 = 384: the panel has taken up the selected layer, and typing can begin.
    ASSERT_TRUE(waitUntil([&] { return editor("layerSettingsW")->value() == 384; })) << "the panel shows no layer";

    typeInto(editor("layerSettingsX"), QStringLiteral("320"));
    typeInto(editor("layerSettingsY"), QStringLiteral("180"));
    typeInto(editor("layerSettingsW"), QStringLiteral("640"));
    typeInto(editor("layerSettingsH"), QStringLiteral("360"));
    // 320 / 1280 and 180 / 720 are 0.25; 640 / 1280 and 360 / 720 are 0.5. Waiting for the layer
    // itself separates a fault in the panel from one in the camera's path.
    ASSERT_TRUE(waitUntil([&] {
        auto const info = layers.layer(layer);
        return info && info->geometry == QRectF(0.25, 0.25, 0.5, 0.5);
    })) << "the layer did not take the typed pixels";

    ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    // Started only after the layer has reached its place, so that the reader does not pick up
    // frames with the old geometry.
    reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/reader"));
    // Frames written after the reader settled on the typed place.
    ASSERT_TRUE(waitUntil([&] { return reader->frames() > 3; }, 30000)) << reader->log();
    QImage const frame = reader->latest().convertToFormat(QImage::Format_ARGB32);
    // The expected edges are in output pixels and would mean nothing in a scaled frame.
    ASSERT_EQ(frame.size(), QSize(1280, 720));
    test_support::keepPicture(frame, QStringLiteral("camera_typed_pixels"));
    QRect const edges = boundsOf(frame, colour, 40);
    EXPECT_NEAR(edges.left(), 320, 1);
    EXPECT_NEAR(edges.top(), 180, 1);
    // QRect's right and bottom are the last pixels inside: 320 + 640 - 1 = 959 and 180 + 360 - 1 =
    // 539.
    EXPECT_NEAR(edges.right(), 959, 1);
    EXPECT_NEAR(edges.bottom(), 539, 1);
}

} // namespace
