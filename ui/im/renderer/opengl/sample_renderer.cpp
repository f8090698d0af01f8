/*
 * Draws call pictures into a Qt OpenGL widget. SampleRenderer forwards Qt's calls to Impl, which
 * holds the GL objects: initialize compiles two programs and fills the buffers for a context, and
 * paint clears the widget, asks the preparer for items and sends them to drawNoise, drawTexture or
 * drawImage. The two program-drawn kinds share one vertex buffer, which setDestRect rewrites
 * before each draw. A CPU image goes through QPainter, which changes GL state, so
 * prepareProgramDraw sets that state anew for each program draw. Creating, drawing and releasing
 * all need the widget's context current.
 */
#include "ui/im/renderer/opengl/sample_renderer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/texture.h"
#include "ui/im/renderer/noise_values.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSet>
#include <QSurfaceFormat>
#include <QThread>

#include <array>

namespace ui::controls7::gl {

namespace {

char const* const kSamplingVertex = R"(#version 330 core
in vec2 vert;
in vec2 inUVCoord;
out vec2 uvCoord;
void main()
{
    gl_Position = vec4(vert.x, vert.y, 0.0, 1.0);
    uvCoord = inUVCoord;
}
)";

char const* const kSamplingFragment = R"(#version 330 core
in vec2 uvCoord;
uniform sampler2D txt;
out vec4 fragColor;
void main()
{
    fragColor = texture(txt, uvCoord);
}
)";

// pos is the point's place in the whole widget, (0, 0) at the bottom-left and (1, 1) at the top-right, so that
// every noise item of a frame is one picture seen through its rectangle.
char const* const kNoiseVertex = R"(#version 330 core
in vec2 vert;
out vec2 pos;
void main()
{
    gl_Position = vec4(vert.x, vert.y, 0.0, 1.0);
    pos = vec2((vert.x + 1.0) * 0.5, (vert.y + 1.0) * 0.5);
}
)";

// r lies in 0..1, and g is r - 0.3 cut off at the glow. With a glow of 0.15, an r of 0.2 gives
// -0.1, which a normalized colour buffer stores as black, 0.4 gives 0.1, and 0.45 or more gives
// 0.15. The band is the fifth of the height below p: progress 0 lights pos.y from 0.8 to 1, while
// -0.2 puts the band at 1.0 to 1.2, above the top.
char const* const kNoiseFragment = R"(#version 330 core
in vec2 pos;
uniform float _u_random;
uniform float _u_glow;
uniform float _u_progress;
out vec4 fragColor;
void main()
{
    float r = fract(sin(mod(dot(pos, vec2(12.9898, 78.233)), 3.14) * _u_random) * 43758.5453);
    float g = min(r - 0.3, _u_glow);
    vec4 colour = vec4(g, g, g, 1.0);
    float p = 1.0 - _u_progress;
    if (p - 0.2 <= pos.y && pos.y < p)
        colour += vec4(7.0 / 255.0, 7.0 / 255.0, 7.0 / 255.0, 1.0);
    fragColor = colour;
}
)";

// The two triangles' texture coordinates: bottom-left, bottom-right, top-right; bottom-left, top-right, top-left,
// with the picture's first line (v = 0) at the top edge.
constexpr std::array<GLfloat, 12> kUVCoords = {0.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 0.f};
constexpr int kVertexBytes = 12 * sizeof(GLfloat);

bool hasArea(QRectF const& rect)
{
    // A rectangle of zero or negative width or height counts as having no area, and setDestRect
    // and drawImage then fill the whole widget.
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

// Holds the GL objects and the set-up state. Before a successful initialize, and again after
// release, ready is false and paint only clears.
class SampleRenderer::Impl
{
public:
    explicit Impl(SampleRenderer* widget) : widget(widget) {}

    // A set-up failure, once for each text in the renderer's life.
    void logError(QString const& text)
    {
        // The key is the whole text, driver log included. release leaves the set alone, so a new
        // context does not repeat old records.
        if (logged.contains(text))
            return;
        logged.insert(text);
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << widget->name << ": " << text;
    }

    // The engine keeps its own context current on the interface thread; when the widget's context goes, that one
    // is made current again, so the engine's next call does not land on no context.
    static void returnCurrentContext()
    {
        if (!core::gl::isInitialized())
            return;
        if (core::gl::OffscreenContext* const context = core::gl::currentContext(QThread::currentThread()))
            context->makeCurrent();
    }

    // Runs from initializeGL with the widget's context current. Each way out before the last line
    // leaves ready false; the failing ones also set setUpFailed, so a later context is not tried.
    void initialize()
    {
        if (setUpFailed)
            return;
        // A context that replaces an earlier one (the widget moved to another window) starts from nothing.
        release();
        QOpenGLContext* const context = widget->context();
        if (context == nullptr || QOpenGLContext::currentContext() != context) {
            fail(QStringLiteral("Has not current context for OpenGLWidget"));
            return;
        }
        QObject::connect(context, &QObject::destroyed, widget, &Impl::returnCurrentContext, Qt::UniqueConnection);
        QObject::connect(
            context, &QOpenGLContext::aboutToBeDestroyed, widget,
            [this] {
                widget->makeCurrent();
                release();
                widget->doneCurrent();
            },
            Qt::UniqueConnection);
        // A texture name means something only within one share group, so without the global
        // context the engine's textures could not be drawn here.
        if (QOpenGLContext::globalShareContext() == nullptr) {
            fail(QStringLiteral("Global context is missing"));
            return;
        }
        functions = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (functions == nullptr) {
            fail(QStringLiteral("Unable to get GL functions"));
            return;
        }
        if (!functions->initializeOpenGLFunctions()) {
            functions = nullptr;
            fail(QStringLiteral("Unable to init GL functions"));
            return;
        }
        // The order matters: initBuffers wires the buffers to attribute locations that the two
        // program steps have looked up. A step that fails has logged its own reason, so
        // setUpFailed is set directly here, and release drops whatever the earlier steps made.
        if (!initShaderProgram() || !initNoiseProgram() || !initBuffers()) {
            release();
            setUpFailed = true;
            return;
        }
        ready = true;
    }

    void fail(QString const& text)
    {
        logError(text);
        setUpFailed = true;
    }

    std::unique_ptr<QOpenGLShaderProgram> createProgram(char const* vertex, char const* fragment)
    {
        auto program = std::make_unique<QOpenGLShaderProgram>();
        if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)) {
            logError(QStringLiteral("Failure to add vertex shader: ") + program->log());
            return nullptr;
        }
        if (!program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
            logError(QStringLiteral("Failure to add fragment shader: ") + program->log());
            return nullptr;
        }
        if (!program->link()) {
            logError(QStringLiteral("Shader program is not linked: ") + program->log());
            return nullptr;
        }
        return program;
    }

    bool initShaderProgram()
    {
        auto program = createProgram(kSamplingVertex, kSamplingFragment);
        if (!program) {
            logError(QStringLiteral("Failure to init shader program"));
            return false;
        }
        // setUniformValue acts on the bound program, so the bind comes first.
        if (!program->bind()) {
            logError(QStringLiteral("Failure to bind shader program"));
            return false;
        }
        sampling = std::move(program);
        samplingVert = sampling->attributeLocation("vert");
        samplingUV = sampling->attributeLocation("inUVCoord");
        // Texture unit 0, the unit that prepareProgramDraw makes active and drawTexture binds to.
        sampling->setUniformValue("txt", 0);
        sampling->release();
        return true;
    }

    bool initNoiseProgram()
    {
        auto program = createProgram(kNoiseVertex, kNoiseFragment);
        if (!program) {
            logError(QStringLiteral("Failure to init noise program"));
            return false;
        }
        if (!program->bind()) {
            logError(QStringLiteral("Failure to bind noise program"));
            return false;
        }
        noise = std::move(program);
        noiseVert = noise->attributeLocation("vert");
        noise->release();
        return true;
    }

    // Fails after unbinding what it bound, so that the context is left as it was found.
    bool failBuffers(QString const& text)
    {
        logError(text);
        vertexBuffer.release();
        uvBuffer.release();
        functions->glBindVertexArray(0);
        return false;
    }

    bool initBuffers()
    {
        if (vertexArray == 0)
            functions->glGenVertexArrays(1, &vertexArray);
        // While the array is bound it records, for each attribute, the buffer and layout given by
        // setAttributeBuffer, so a draw need only bind the array. The binding of the vertex buffer
        // itself is not recorded, which is why setDestRect binds it before writing.
        functions->glBindVertexArray(vertexArray);

        vertexBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        if (!vertexBuffer.create())
            return failBuffers(QStringLiteral("Failure to create vertex buffer"));
        if (!vertexBuffer.bind())
            return failBuffers(QStringLiteral("Failure to bind vertex buffer"));
        // Reserves the room only; setDestRect writes the corners before each draw.
        vertexBuffer.allocate(kVertexBytes);
        for (auto [program, location] : {std::pair{sampling.get(), samplingVert}, std::pair{noise.get(), noiseVert}}) {
            if (!program->bind())
                return failBuffers(program == noise.get() ? QStringLiteral("Failure to bind noise program")
                                                          : QStringLiteral("Failure to bind program"));
            // Two floats to a vertex, 8 bytes from one to the next: the third vertex starts at
            // byte 16. The call takes the buffer bound at this moment, so vertexBuffer has to be
            // bound here.
            program->setAttributeBuffer(location, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
            program->enableAttributeArray(location);
            program->release();
        }
        vertexBuffer.release();

        uvBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
        if (!uvBuffer.create())
            return failBuffers(QStringLiteral("Failure to create UV buffer"));
        if (!uvBuffer.bind())
            return failBuffers(QStringLiteral("Failure to bind UV buffer"));
        // Filled once: an item shows its whole picture, so the texture coordinates do not change
        // with the rectangle.
        uvBuffer.allocate(kUVCoords.data(), kVertexBytes);
        sampling->bind();
        sampling->setAttributeBuffer(samplingUV, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
        sampling->enableAttributeArray(samplingUV);
        sampling->release();
        uvBuffer.release();
        functions->glBindVertexArray(0);
        return true;
    }

    // Everything made on the widget's context; that context must be current.
    void release()
    {
        // The function pointer goes last, because deleting the vertex array needs it. Each handle
        // is reset as it goes, so a second call finds nothing to free.
        ready = false;
        if (functions != nullptr && vertexArray != 0)
            functions->glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
        sampling.reset();
        noise.reset();
        vertexBuffer.destroy();
        uvBuffer.destroy();
        functions = nullptr;
    }

    QRectF wholeWidget() const { return QRectF(0, 0, widget->width(), widget->height()); }

    // The rectangle (widget coordinates) as two counter-clockwise triangles in device coordinates.
    bool setDestRect(QRectF const& rect)
    {
        // On false the buffer still holds the previous item's corners, so the callers skip the
        // draw.
        if (!vertexBuffer.bind()) {
            logError(QStringLiteral("Failure to bind vertex buffer"));
            return false;
        }
        GLfloat left = -1.f, right = 1.f, top = 1.f, bottom = -1.f;
        qreal const width = widget->width();
        qreal const height = widget->height();
        if (hasArea(rect) && width > 0 && height > 0) {
            // Device coordinates run from -1 to 1 with y upwards, so y is turned over. In a widget
            // of 400 x 200 the rectangle (0, 0, 100, 50) gives left -1, right -0.5, top 1 and
            // bottom 0.5. Both sizes are logical pixels, so the pixel ratio cancels out. GL clips
            // what falls outside -1..1.
            left = GLfloat(2 * rect.x() / width - 1);
            right = left + GLfloat(2 * rect.width() / width);
            top = GLfloat(1 - 2 * rect.y() / height);
            bottom = top - GLfloat(2 * rect.height() / height);
        }
        // The corner order must match kUVCoords, and must stay counter-clockwise: with back faces
        // culled, a clockwise triangle would not appear.
        std::array<GLfloat, 12> const vertices = {left, bottom, right, bottom, right, top,
                                                  left, bottom, right, top,    left,  top};
        vertexBuffer.write(0, vertices.data(), kVertexBytes);
        vertexBuffer.release();
        return true;
    }

    // What a painter drawing a CPU frame may have left behind is put back before a program draws.
    void prepareProgramDraw()
    {
        qreal const ratio = widget->devicePixelRatioF();
        // The viewport counts physical pixels: 400 x 200 logical at a ratio of 1.5 makes 600 x
        // 300.
        functions->glViewport(0, 0, int(widget->width() * ratio), int(widget->height() * ratio));
        functions->glDisable(GL_BLEND);
        functions->glDisable(GL_SCISSOR_TEST);
        functions->glDisable(GL_DEPTH_TEST);
        functions->glDisable(GL_STENCIL_TEST);
        functions->glFrontFace(GL_CCW);
        functions->glCullFace(GL_BACK);
        functions->glEnable(GL_CULL_FACE);
        functions->glActiveTexture(GL_TEXTURE0);
        functions->glBindVertexArray(vertexArray);
    }

    void finishProgramDraw()
    {
        functions->glBindVertexArray(0);
        functions->glDisable(GL_CULL_FACE);
    }

    void drawNoise(QRectF const& rect)
    {
        prepareProgramDraw();
        // If the corners cannot be written the item is skipped, but finishProgramDraw still runs,
        // so neither the array nor culling stays on for a later painter.
        if (setDestRect(rect)) {
            noise->bind();
            // One seed and one band for every noise item of the frame.
            if (!noiseUniformsSet) {
                NoiseValues const values = currentNoiseValues();
                // A program keeps its uniform values between binds, so the frame's later noise
                // items reuse these.
                noise->setUniformValue("_u_random", values.random);
                noise->setUniformValue("_u_progress", values.progress);
                noise->setUniformValue("_u_glow", values.glow);
                noiseUniformsSet = true;
            }
            functions->glDrawArrays(GL_TRIANGLES, 0, 6);
            noise->release();
        }
        finishProgramDraw();
    }

    void drawTexture(core::media::TextureSample const& sample, QRectF const& rect)
    {
        // The cast gives null for a texture of any other class, and the item is then skipped.
        auto const* texture = dynamic_cast<core::gl::Texture const*>(sample.texture());
        if (texture == nullptr || texture->textureId() == 0)
            return;
        prepareProgramDraw();
        if (setDestRect(rect)) {
            sampling->bind();
            functions->glBindTexture(GL_TEXTURE_2D, texture->textureId());
            // The filters are stored in the texture object, so they are set on each one drawn.
            // GL's default minifying filter expects mipmaps, and a texture lacking them would
            // sample as black.
            functions->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            functions->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            functions->glDrawArrays(GL_TRIANGLES, 0, 6);
            functions->glBindTexture(GL_TEXTURE_2D, 0);
            sampling->release();
        }
        finishProgramDraw();
    }

    void drawImage(core::media::ImageSample const& sample, QRectF const& rect)
    {
        if (sample.image().isNull())
            return;
        QPainter painter(widget);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(hasArea(rect) ? rect : wholeWidget(), sample.image(), QRectF(sample.image().rect()));
    }

    void paint()
    {
        if (!ready) {
            // Not even the set-up worked: only the background, so the widget does not show what its buffer held.
            if (QOpenGLContext* const context = QOpenGLContext::currentContext()) {
                QOpenGLFunctions* const basic = context->functions();
                basic->glClearColor(GLfloat(clearColor().redF()), GLfloat(clearColor().greenF()),
                                    GLfloat(clearColor().blueF()), GLfloat(clearColor().alphaF()));
                basic->glClear(GL_COLOR_BUFFER_BIT);
            }
            return;
        }
        // Set at every paint: a painter of a CPU frame in the last one may have changed it.
        functions->glClearColor(GLfloat(clearColor().redF()), GLfloat(clearColor().greenF()),
                                GLfloat(clearColor().blueF()), GLfloat(clearColor().alphaF()));
        functions->glClear(GL_COLOR_BUFFER_BIT);
        if (!widget->preparer)
            return;
        QList<SampleRendererItem> const items = widget->preparer(widget->size());
        // Reset for each paint, so the first noise item takes a new seed and band place.
        noiseUniformsSet = false;
        for (SampleRendererItem const& item : items) {
            if (item.kind == SampleRendererItem::Noise) {
                drawNoise(item.rect);
                continue;
            }
            if (item.kind != SampleRendererItem::Sample || item.sample == nullptr)
                continue;
            // The type tag chooses the path and the cast confirms it; where the two disagree,
            // nothing is drawn.
            if (item.sample->m_sampleType == core::media::VideoSampleType::Image) {
                if (auto const* image = dynamic_cast<core::media::ImageSample const*>(item.sample.get()))
                    drawImage(*image, item.rect);
            } else if (item.sample->m_sampleType == core::media::VideoSampleType::Texture) {
                if (auto const* texture = dynamic_cast<core::media::TextureSample const*>(item.sample.get()))
                    drawTexture(*texture, item.rect);
            }
        }
    }

    QColor const& clearColor() const { return widget->ISampleRenderer::clearColor(); }

    SampleRenderer* const widget;
    QOpenGLFunctions_3_3_Core* functions = nullptr;
    QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer uvBuffer{QOpenGLBuffer::VertexBuffer};
    std::unique_ptr<QOpenGLShaderProgram> sampling;
    std::unique_ptr<QOpenGLShaderProgram> noise;
    int samplingVert = -1;
    int samplingUV = -1;
    int noiseVert = -1;
    GLuint vertexArray = 0;
    bool ready = false;
    // Nothing sets it back to false, so one failure holds for the renderer's life.
    bool setUpFailed = false;
    bool noiseUniformsSet = false;
    QSet<QString> logged;
};

SampleRenderer::SampleRenderer() : d(std::make_unique<Impl>(this))
{
    // The engine's textures live in the global share context's group; the widget's context joins it with the same
    // format (OpenGL 3.3 core as the program sets it up).
    QSurfaceFormat surface = QSurfaceFormat::defaultFormat();
    if (QOpenGLContext* const shared = QOpenGLContext::globalShareContext())
        surface = shared->format();
    if (surface.version() < qMakePair(3, 3)) {
        surface.setVersion(3, 3);
        surface.setProfile(QSurfaceFormat::CoreProfile);
    }
    // The format has to be set before the widget makes its context, hence in the constructor. A
    // shared format of 3.3 or later is taken as it is; 2.0, say, is raised to 3.3 core.
    setFormat(surface);
}

SampleRenderer::~SampleRenderer()
{
    // GL objects can be deleted only with their context current, and the context goes with the
    // QOpenGLWidget base, after this body.
    makeCurrent();
    d->release();
    doneCurrent();
}

QWidget* SampleRenderer::widget()
{
    return this;
}

void SampleRenderer::setClearColor(QColor const& color)
{
    if (color == m_clearColor)
        return;
    m_clearColor = color;
    updateView();
}

bool SampleRenderer::isReady() const
{
    return d->ready;
}

// Qt calls this before the first paint and again when the widget gets a new context.
void SampleRenderer::initializeGL()
{
    d->initialize();
}

void SampleRenderer::paintGL()
{
    d->paint();
}

} // namespace ui::controls7::gl
