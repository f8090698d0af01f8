#pragma once

// The preview on an engine composing on a GPU back-end, OpenGL (Mesa on the test's own X display) or Vulkan
// (lavapipe under the validation layer), stored as the settings page stores it before the engine root starts: the
// renderer of that back-end, named for the log, drawing the noise while B's call connects, and gone with the call.

#include "tests/ui/im/stored_render_type.h"
#include "tests/ui/im/video_preview/call_pictures.h"
#include "ui/im/renderer/sample_renderer.h"

#include <QPointer>
#include <QSet>

namespace im_test {

// Stores the render type before the messaging fixture makes its engine root (a base constructed before it).
template <core::video::RenderType type> struct StoredRenderType
{
    StoredRenderType() { storeRenderType(type); }
};

template <core::video::RenderType type, class Renderer>
class PreviewOnGpu : private StoredRenderType<type>, public CallPictures
{
protected:
    QSet<QRgb> rendererColours() { return rowColours(*preview->renderer()->widget()); }

    void drawsNoiseWhileBsCallConnects(int facadeType, QString const& name, QString const& backEnd)
    {
        ASSERT_EQ(calls().renderType(), facadeType);
        ASSERT_TRUE(signIn());
        makePreview();
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(waitFor([&] { return preview->isCallShown(); }));
        ASSERT_NO_FATAL_FAILURE(layOutPreview());
        ASSERT_NE(dynamic_cast<Renderer*>(preview->renderer()), nullptr);
        EXPECT_EQ(preview->renderer()->name, name);
        EXPECT_EQ(preview->renderer()->widget()->geometry(), preview->rendererRect());
        EXPECT_TRUE(waitFor([&] { return rendererColours().size() > 10; })) << "no noise";
        keepPreview(QStringLiteral("preview_connecting_") + backEnd);

        QPointer<QWidget> const renderer = preview->renderer()->widget();
        ASSERT_TRUE(endCallOfB());
        ASSERT_TRUE(waitFor([&] { return !preview->isCallShown() && renderer.isNull(); }));
        EXPECT_FALSE(preview->isVisible());
    }
};

} // namespace im_test
