#pragma once

// The video engine and render contexts the source tests draw with: an engine that reports a chosen pipeline and
// context, and GPU-typed contexts whose factory makes image samples from the bytes in its back-end's pixel order,
// so that the software painter shows what the GPU would.

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/source.h"
#include "tests/support/neutral_core.h"

#include <QByteArray>
#include <QImage>
#include <QSharedPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace source_test {

namespace render = core::video::render;

// A source whose state the test sets (one that connects after a while, or never), with the base's defaults for
// everything else.
class StateSource : public core::video::source::Source
{
public:
    explicit StateSource(QSharedPointer<core::video::source::info::Info> info, int id = 7, int state = Ready)
        : Source(nullptr, std::move(info), id), m_state(state)
    {}

    int state() const override { return m_state; }
    void setState(int state) { m_state = state; }
    void play() override {}
    void pause() override {}
    bool isPaused() const override { return true; }
    void draw(core::video::IPainter*, QRectF const&, QSizeF*, QRect*) override {}
    unsigned int duration() const override { return 0; }
    void setPosition(float) override {}
    float position() const override { return 0.0f; }

    int m_state;
};

class TestCore : public test_support::NeutralCore
{
public:
    explicit TestCore(core::video::RenderType type = core::video::RenderType::Software,
                      render::IContext* context = nullptr)
        : m_type(type), m_context(context)
    {}

    core::video::RenderType renderType() const override { return m_type; }
    render::IContext* uiContext() const override { return m_context; }
    QSize frameSize() const override { return m_frameSize; }
    void setFrameSize(QSize size) { m_frameSize = size; }

private:
    core::video::RenderType m_type;
    render::IContext* m_context;
    QSize m_frameSize{1920, 1080};
};

class GpuFactory : public render::IFactory
{
public:
    GpuFactory(render::IContext* context, render::Type type) : render::IFactory(context), m_type(type) {}

    // The pixels are copied, as a texture upload would.
    core::media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override
    {
        QByteArray const bytes(data, int(width * height * 4));
        samples.push_back(bytes);
        QImage::Format const format = m_type == render::Type::OpenGL ? QImage::Format_RGBA8888 : QImage::Format_ARGB32;
        QImage const image = QImage(reinterpret_cast<uchar const*>(bytes.constData()), int(width), int(height), format)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return new core::media::ImageSample(image);
    }
    core::video::IPainter* createPainter(core::media::ITexture*) const override { return nullptr; }
    render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<render::IGpuLayerTransform> createGpuLayerTransform(render::IContext*) const override { return {}; }
    render::IConverter* createImageConverter(render::IContext*, core::media::PixelFormat, core::media::YUVColorSpace,
                                             core::media::IVideoSampleCallback*) const override
    {
        return nullptr;
    }

    // The bytes of every sample made, in order.
    mutable std::vector<QByteArray> samples;

private:
    render::Type m_type;
};

class GpuContext : public render::IContext
{
public:
    explicit GpuContext(render::Type type) : m_type(type), m_factory(std::make_shared<GpuFactory>(this, type)) {}

    int adapterId() const override { return 0; }
    void moveToThread(QThread*) override {}
    bool isHealthy() const override { return true; }
    std::shared_ptr<render::IFactory> factory() const override { return m_factory; }
    render::Type type() const override { return m_type; }

    GpuFactory& gpuFactory() const { return *m_factory; }

private:
    render::Type m_type;
    std::shared_ptr<GpuFactory> m_factory;
};

} // namespace source_test
