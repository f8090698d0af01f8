#pragma once

// The checks of the item table that the 100 % and 200 % programs both run: each case on the painter renderer, and on
// the OpenGL renderer with texture frames and with CPU frames, compared with the painter's picture; every picture
// kept in VZ_TEST_PICTURES.

#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/renderer/renderer_cases.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

#include <QOpenGLContext>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace call_renderer_cases {

using ui::controls7::ImageSampleRenderer;
using GLRenderer = ui::controls7::gl::SampleRenderer;

inline QString scaleSuffix()
{
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("_200") : QStringLiteral("_100");
}

inline void keep(QImage const& picture, QString const& name)
{
    test_support::keepPicture(picture, QStringLiteral("call_renderer_") + name + scaleSuffix());
}

inline QImage painterPicture(Case const& testCase)
{
    ImageSampleRenderer renderer;
    renderer.resize(kWidgetSize);
    renderer.setClearColor(testCase.clear);
    renderer.preparer = [&testCase](QSize const&) { return testCase.items(cpuFrame); };
    return renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An OpenGL renderer shown on the test's display, with the textures it was handed, which go while its context is
// current.
class GLHost
{
public:
    GLHost()
    {
        renderer.name = QStringLiteral("test-call-renderer");
        renderer.resize(kWidgetSize);
        renderer.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    }

    ~GLHost()
    {
        renderer.makeCurrent();
        textures.clear();
        functions.reset();
        renderer.doneCurrent();
    }

    // The picture as a texture frame, the engine's way up: its first line is the picture's top.
    Frame textureFrame(QImage const& picture)
    {
        renderer.makeCurrent();
        if (!functions)
            functions = std::make_unique<core::gl::Functions>(renderer.context());
        QImage const rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        auto texture = std::make_unique<core::gl::Texture>(GL_RGBA, 0, false);
        texture->setFunctions(functions.get());
        texture->bind();
        texture->loadData(GL_RGBA, rgba.width(), rgba.height(), GL_UNSIGNED_BYTE, rgba.constBits());
        texture->unbind();
        auto frame = std::make_shared<core::media::TextureSample>(texture.get(), false);
        textures.push_back(std::move(texture));
        renderer.doneCurrent();
        return frame;
    }

    QImage picture() { return renderer.grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    GLRenderer renderer;

private:
    std::unique_ptr<core::gl::Functions> functions;
    std::vector<std::unique_ptr<core::gl::Texture>> textures;
};

inline void checkPainterCase(Case const& testCase)
{
    QImage const picture = painterPicture(testCase);
    keep(picture, QString::fromStdString("painter_" + testCase.name));
    expectCase(testCase, picture);
}

inline void checkOpenGLCase(Case const& testCase)
{
    bool const noise = testCase.name.find("noise") != std::string::npos;
    for (bool textures : {true, false}) {
        SCOPED_TRACE(textures ? "texture frames" : "CPU frames");
        GLHost host;
        ASSERT_TRUE(host.renderer.isReady());
        FrameMaker const make =
            textures ? FrameMaker([&host](QImage const& p) { return host.textureFrame(p); }) : FrameMaker(cpuFrame);
        // The frames are made once, as an owner hands the same frames to every paint.
        QList<SampleRendererItem> const items = testCase.items(make);
        host.renderer.setClearColor(testCase.clear);
        host.renderer.preparer = [&items](QSize const& size) {
            EXPECT_EQ(size, kWidgetSize);
            return items;
        };
        QImage const picture = host.picture();
        keep(picture,
             QString::fromStdString(std::string("opengl_") + (textures ? "texture_" : "cpu_") + testCase.name));
        expectCase(testCase, picture);
        if (!noise)
            EXPECT_TRUE(picturesAlike(picture, painterPicture(testCase)));
    }
}

} // namespace call_renderer_cases
