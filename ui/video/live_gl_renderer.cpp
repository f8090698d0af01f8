#include "ui/video/live_gl_renderer.h"

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "core/facade/settings.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "libcore/video/gl/utils.h"
#include "ui/helpers/dpi.h"
#include "ui/video/live_controls.h"
#include "ui/video/live_geometry.h"
#include "ui/video/live_texture_pair.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPointer>
#include <QSurfaceFormat>

// The preview's own resources (the fragment shader); a function outside any namespace, as Qt's macro needs.
static void initLivePreviewResources()
{
    Q_INIT_RESOURCE(live_preview);
}

namespace ui::video {

namespace {

// Four vertices of x, y, z, u, v; v = 0 at the top, so the image's first row is shown at the top.
constexpr GLfloat kQuad[20] = {
    -1.f, 1.f,  0.f, 0.f, 0.f, //
    1.f,  1.f,  0.f, 1.f, 0.f, //
    -1.f, -1.f, 0.f, 0.f, 1.f, //
    1.f,  -1.f, 0.f, 1.f, 1.f, //
};
constexpr int kStride = 5 * sizeof(GLfloat);

void logError(char const* operation, char const* message)
{
    P7::LogWrapper(P7::Error, core::gl::logName(), __LINE__, "ui/video/live_gl_renderer", operation).textStream()
        << message;
}

} // namespace

class LiveGLRenderer::Impl : public QObject
{
public:
    Impl(LiveGLRenderer* widget, core::facade::Facades* core, Services const& services)
        : widget(widget), core(core), controls(core, services, widget)
    {}

    ~Impl() override { releaseGL(); }

    // Every object that belongs to the context, in the order they depend on each other; the context (or one of its
    // share group) must be current. The last frame goes with the textures, so the next paint uploads again.
    void releaseGL()
    {
        destroyVAO();
        destroyVBO();
        shader.reset();
        uploader.reset();
        textures.release();
        functions.reset();
        vertexBuffer = 0;
        vertexArray = 0;
        samplerLocation = -1;
    }

    // The widget's context goes when the widget moves to another window. The shader, the uploader and the
    // textures keep the context's function table, and a vertex array is never shared between contexts, so all of
    // it is released while that context can still be made current, and the next initializeGL builds it anew.
    void onContextAboutToBeDestroyed()
    {
        widget->makeCurrent();
        releaseGL();
        widget->doneCurrent();
    }

    QRect pictureRect() const
    {
        QSize const frameSize = preview ? preview->frameSize() : QSize();
        return livePictureRect(widget->QOpenGLWidget::rect(), frameSize);
    }

    void onCoreLiveFrameRendered()
    {
        if (repaintCap > 0) {
            if (repaintTimer.isValid() && repaintTimer.elapsed() + repaintSlack < 1000 / repaintCap)
                return;
            repaintTimer.restart();
        }
        ++repaintRequests;
        widget->update();
    }

    void onFrameSizeChanged() { controls.updateGeometry(pictureRect()); }

    bool createVBO()
    {
        if (!functions)
            return false;
        destroyVBO();
        core::gl::clearErrors(functions.get());
        functions->glGenBuffers(1, &vertexBuffer);
        if (core::gl::checkError(functions.get()))
            return failVBO("LiveGLRenderer: Can't generate VBO!");
        functions->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (core::gl::checkError(functions.get()))
            return failVBO("LiveGLRenderer: Can't bind VBO!");
        functions->glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        if (core::gl::checkError(functions.get()))
            return failVBO("LiveGLRenderer: Can't fill VBO!");
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    }

    bool failVBO(char const* message)
    {
        logError("createVBO", message);
        destroyVBO();
        return false;
    }

    bool createVAO()
    {
        if (!functions)
            return false;
        destroyVAO();
        if (!vertexBuffer) {
            logError("createVAO", "LiveGLRenderer: Can't use incomplete VBO!");
            return false;
        }
        core::gl::clearErrors(functions.get());
        functions->glGenVertexArrays(1, &vertexArray);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't generate VAO!");
        functions->glBindVertexArray(vertexArray);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't bind VAO!");
        functions->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't bind VBO!");
        functions->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't set attributes to VAO!");
        functions->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                                         reinterpret_cast<void const*>(3 * sizeof(GLfloat)));
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't set attributes to VAO!");
        functions->glEnableVertexAttribArray(0);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't enable attributes in VAO!");
        functions->glEnableVertexAttribArray(1);
        if (core::gl::checkError(functions.get()))
            return failVAO("LiveGLRenderer: Can't enable attributes in VAO!");
        functions->glBindVertexArray(0);
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    }

    bool failVAO(char const* message)
    {
        logError("createVAO", message);
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        destroyVAO();
        return false;
    }

    bool destroyVBO()
    {
        if (!functions)
            return false;
        if (!vertexBuffer)
            return true;
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        functions->glDeleteBuffers(1, &vertexBuffer);
        if (core::gl::checkError(functions.get()))
            logError("destroyVBO", "LiveGLRenderer: Can't delete VBO!");
        vertexBuffer = 0;
        return true;
    }

    bool destroyVAO()
    {
        if (!functions)
            return false;
        if (!vertexArray)
            return true;
        functions->glBindVertexArray(0);
        functions->glDeleteVertexArrays(1, &vertexArray);
        if (core::gl::checkError(functions.get()))
            logError("destroyVAO", "LiveGLRenderer: Can't delete VAO!");
        vertexArray = 0;
        return true;
    }

    bool createShader()
    {
        if (!functions)
            return false;
        shader.reset();
        shader = core::gl::Shader::loadShaderFromFile(functions.get(), QStringLiteral(":shaders/texture.vsh"),
                                                      QStringLiteral(":shaders/live_texture.psh"));
        return shader && shader->compile();
    }

    void createTextures()
    {
        textures.create(functions.get());
        uploader = std::make_unique<core::gl::PBOImageUploader>(functions.get(), 0);
    }

    void lookUpSampler()
    {
        samplerLocation =
            shader && shader->programId() ? functions->glGetUniformLocation(shader->programId(), "textSampler") : -1;
    }

    void initializeGL()
    {
        // Objects left from an earlier context that went without notice still hold that context's table.
        if (functions)
            releaseGL();
        functions = std::make_unique<core::gl::Functions>(QOpenGLContext::currentContext());
        createVBO();
        createVAO();
        createShader();
        createTextures();
        if (shader)
            lookUpSampler();
        functions->glFrontFace(GL_CW);
        functions->glCullFace(GL_BACK);
        QObject::connect(widget->context(), &QOpenGLContext::aboutToBeDestroyed, this,
                         &Impl::onContextAboutToBeDestroyed, Qt::UniqueConnection);
    }

    void drawTexture(core::gl::Texture* texture, QRect const& viewport, QPainter& painter)
    {
        if (!texture || !functions)
            return;
        painter.beginNativePainting();
        functions->glClearColor(backgroundColor);
        functions->glClear(GL_COLOR_BUFFER_BIT);
        functions->glViewport(viewport.left(), viewport.top(), viewport.width(), viewport.height());
        if (shader)
            shader->use();
        functions->glUniform1i(samplerLocation, int(texture->unit()));
        functions->glBindVertexArray(vertexArray);
        functions->glActiveAndBind2DTexture(texture->textureId(), GL_TEXTURE0 + texture->unit());
        functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        functions->glBindTexture(GL_TEXTURE_2D, 0);
        functions->glBindVertexArray(0);
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        functions->glUseProgram(0);
        painter.endNativePainting();
    }

    void paintGL()
    {
        if (!preview)
            return;
        std::shared_ptr<core::media::ImageSample> const frame = preview->liveFrame();
        if (!frame)
            return;
        switch (textures.offer(frame, uploader.get())) {
        case LiveTexturePair::Offer::Uploaded:
            ++uploads;
            break;
        case LiveTexturePair::Offer::Refused:
            ++uploads;
            ++refusedUploads;
            break;
        case LiveTexturePair::Offer::Same:
        case LiveTexturePair::Offer::NotReady:
            break;
        }
        core::gl::Texture* const texture = textures.shown();
        if (!texture || int(texture->width()) <= 0 || int(texture->height()) <= 0)
            return;

        QPainter painter(widget);
        bool const smooth = settings && settings->isLivePreviewAntialiasingEnabled();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        QRect const picture = pictureRect();
        int const ratio = int(ui::helpers::devicePixelRatio());
        QRect const devicePicture(picture.left() * ratio, picture.top() * ratio, picture.width() * ratio,
                                  picture.height() * ratio);
        lastViewport = devicePicture;
        drawTexture(texture, devicePicture, painter);

        controls.updateGeometry(picture);
        controls.drawControls(&painter, lastMousePosition, widget->testAttribute(Qt::WA_UnderMouse));
        painter.end();
    }

    LiveGLRenderer* const widget;
    core::facade::Facades* const core;
    // Guarded, as the engine may go before a window kept past it.
    QPointer<core::facade::Preview> preview;
    core::facade::Settings* settings = nullptr;
    std::unique_ptr<core::gl::Functions> functions;
    LiveTexturePair textures;
    std::unique_ptr<core::gl::PBOImageUploader> uploader;
    std::unique_ptr<core::gl::Shader> shader;
    GLuint vertexBuffer = 0;
    GLuint vertexArray = 0;
    GLint samplerLocation = -1;
    QColor backgroundColor = QColor(QStringLiteral("#DEEAF0"));
    QPoint lastMousePosition;
    LiveControls controls;
    int const repaintCap = 30;
    int const repaintSlack = 5;
    QElapsedTimer repaintTimer;
    QRect lastViewport;
    int uploads = 0;
    int refusedUploads = 0;
    int repaintRequests = 0;
};

LiveGLRenderer::LiveGLRenderer(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QOpenGLWidget(parent)
{
    initLivePreviewResources();
    d = std::make_unique<Impl>(this, core, services);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    d->preview = core ? &core->preview() : nullptr;
    d->settings = core ? &core->settings() : nullptr;
    if (d->preview) {
        QObject::connect(d->preview, &core::facade::Preview::liveFrameRendered, d.get(),
                         [this] { d->onCoreLiveFrameRendered(); });
        QObject::connect(d->preview, &core::facade::Preview::frameSizeChanged, d.get(),
                         [this] { d->onFrameSizeChanged(); });
    }

    QSurfaceFormat surface = QSurfaceFormat::defaultFormat();
    if (QOpenGLContext* const shared = QOpenGLContext::globalShareContext())
        surface = shared->format();
    surface.setSamples(8);
    setFormat(surface);
}

LiveGLRenderer::~LiveGLRenderer()
{
    makeCurrent();
    d.reset();
    doneCurrent();
}

void LiveGLRenderer::takeSnapshot()
{
    d->controls.handleSnapshot();
}

void LiveGLRenderer::setBackgroundColor(QColor const& color)
{
    d->backgroundColor = color;
    update();
}

QWidget* LiveGLRenderer::widget()
{
    return this;
}

int LiveGLRenderer::uploadCount() const
{
    return d->uploads;
}

int LiveGLRenderer::refusedUploadCount() const
{
    return d->refusedUploads;
}

int LiveGLRenderer::repaintRequestCount() const
{
    return d->repaintRequests;
}

QRect LiveGLRenderer::lastViewport() const
{
    return d->lastViewport;
}

void LiveGLRenderer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->controls.retranslateUI();
    QOpenGLWidget::changeEvent(event);
}

void LiveGLRenderer::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        d->controls.handleClickOff();
}

void LiveGLRenderer::mouseMoveEvent(QMouseEvent* event)
{
    d->lastMousePosition = event->localPos().toPoint();
}

void LiveGLRenderer::initializeGL()
{
    d->initializeGL();
}

void LiveGLRenderer::paintGL()
{
    d->paintGL();
}

void LiveGLRenderer::showEvent(QShowEvent* event)
{
    d->controls.enableContextMenu(true);
    QOpenGLWidget::showEvent(event);
}

void LiveGLRenderer::hideEvent(QHideEvent* event)
{
    d->controls.enableContextMenu(false);
    QOpenGLWidget::hideEvent(event);
}

} // namespace ui::video
