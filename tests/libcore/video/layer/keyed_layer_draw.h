#pragma once

// What the drawing tests of a keyed layer share on every GPU back-end: a green screen with a red figure, the key
// of pure green, the cases (opaque, with the layer's opacity, over the key's background) and the pixels each case
// must show. LayerDraw<Base> adds the drawing to a back-end's layer fixture (gl_layer_support::GlLayerTest,
// vulkan_layer_support::VulkanLayerTest): anything with m_context, m_core, m_layer, m_folder and read(sample).

#include "libcore/media/i_video_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/green_key_settings.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

namespace keyed_layer_draw {

inline QRgb const grey = qRgb(100, 100, 100);
inline QRgb const keyGreen = qRgb(0, 255, 0);
inline QRgb const figureRed = qRgb(255, 0, 0);
inline QRgb const backgroundBlue = qRgb(0, 0, 255);

// 40 x 30: green with a red figure over its middle (columns 10 to 29, rows 8 to 21).
inline QImage greenScreen()
{
    QImage picture = layer_draw_support::solidPicture(QSize(40, 30), keyGreen);
    QPainter painter(&picture);
    painter.fillRect(QRect(10, 8, 20, 14), figureRed);
    return picture;
}

inline int mix(int top, int bottom, double alpha)
{
    return int(top * alpha + bottom * (1 - alpha) + 0.5);
}

// The rectangle (20, 10, 80, 60) holds the 40 x 30 picture at twice its size: the figure covers (40, 26) to
// (79, 53); a key blur of radius 4 mixes its border, so the checks keep away from it.
inline QRectF const keyedLayerRect(20, 10, 80, 60);

struct Probe
{
    int x;
    int y;
    char const* what;
};
inline Probe const figureProbe{60, 40, "figure"};
inline Probe const keyedProbe{28, 16, "keyed area"};
inline Probe const outsideProbe{10, 40, "outside the layer"};

struct KeyCase
{
    char const* name;
    int opacity;
    bool background;
};

// Opacity 100 draws the keyed picture straight into the target through the picture filter; opacity 70 keys it
// into a frame of the layer's size first and composes that once, at 70 %. A key background fills the rectangle
// before the keyed picture, into the same frame.
inline KeyCase const keyCases[] = {
    {"opaque", 100, false},
    {"opacity 70", 70, false},
    {"opaque with background", 100, true},
    {"opacity 70 with background", 70, true},
};

// Failures name the case rather than its bytes.
inline void PrintTo(KeyCase const& c, std::ostream* out)
{
    *out << c.name;
}

inline std::string caseName(testing::TestParamInfo<KeyCase> const& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

template <class Base> class LayerDraw : public Base
{
protected:
    std::shared_ptr<core::media::IVideoSample> frame(QColor const& colour)
    {
        std::shared_ptr<core::media::IVideoSample> sample(this->m_context->factory()->createSample(160, 90, nullptr));
        if (sample)
            sample->clear(colour);
        return sample;
    }

    QImage drawn(QRectF const& rect, QColor const& background = QColor(grey))
    {
        auto const target = frame(background);
        this->m_layer->draw(nullptr, target, rect, this->m_context.get());
        return this->read(target);
    }

    // The layer's view in the preview, which sets the size of the keyed layer's pipette picture.
    void showInPreview(QSize size)
    {
        QImage view(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        this->m_layer->drawForUser(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    void useGreenKey()
    {
        core::video::chromakey::Chromakey& key = *this->m_layer->chromakey();
        key.installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
        key.setSetupMode(core::video::chromakey::SetupMode::picker);
        key.setEnabled(true);
        ASSERT_FALSE(key.isAutosetupRequired());
    }

    // The keyed green screen over the grey target: the figure at the layer's opacity, the key colour gone (the
    // background, at the layer's opacity, in its place when there is one), nothing outside the layer. tolerance:
    // levels a channel away from the expected colours.
    void expectKeyedPicture(KeyCase const& c, int tolerance)
    {
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(*this->m_layer, greenScreen(), this->m_folder));
        ASSERT_NO_FATAL_FAILURE(useGreenKey());
        showInPreview(QSize(64, 48));
        this->m_layer->setOpacity(c.opacity);
        if (c.background) {
            QImage picture(QSize(32, 24), QImage::Format_ARGB32);
            picture.fill(backgroundBlue);
            QString const path = QString::fromStdString((this->m_folder.path() / "background.png").string());
            ASSERT_TRUE(picture.save(path));
            // The source makes its picture as a texture of the core's context, which the layer draws as it is.
            this->m_layer->chromakey()->setBackgroundSource(
                std::make_shared<core::video::virtual_background::VideoSource>(this->m_core.get(), path));
        }
        QImage const frame = drawn(keyedLayerRect);
        ASSERT_FALSE(frame.isNull());

        double const alpha = c.opacity / 100.0;
        auto over = [&](QRgb top, QRgb bottom) {
            return qRgb(mix(qRed(top), qRed(bottom), alpha), mix(qGreen(top), qGreen(bottom), alpha),
                        mix(qBlue(top), qBlue(bottom), alpha));
        };
        // The background is part of the layer, so it takes the layer's opacity too.
        QRgb const keyed = c.background ? over(backgroundBlue, grey) : grey;
        using layer_draw_support::pixelNear;
        EXPECT_TRUE(pixelNear(frame, figureProbe.x, figureProbe.y, over(figureRed, grey), tolerance))
            << c.name << ": " << figureProbe.what;
        EXPECT_TRUE(pixelNear(frame, keyedProbe.x, keyedProbe.y, keyed, tolerance))
            << c.name << ": " << keyedProbe.what;
        EXPECT_TRUE(pixelNear(frame, outsideProbe.x, outsideProbe.y, grey, 0)) << c.name << ": " << outsideProbe.what;
    }
};

} // namespace keyed_layer_draw
