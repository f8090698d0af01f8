/*
 * Turns a frame in main memory into one OpenGL texture by uploading its inputs to textures and
 * drawing a quad over them with the format's shader program. init builds the program, the quad and
 * a ring of slots; run fills the slot at the write index and draws it at once, and checkUploaded
 * hands finished samples back from the read index. A slot is busy for as long as it holds an
 * output sample, and that alone tells the write side and the read side whether it is free. The
 * entry points that upload, draw or delete make OpenGL calls, so they need the context that init
 * ran in, or one where its objects can be used.
 */
#include "libcore/video/gl/image_converter/image_converter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/texture_uploader.h"
#include "libcore/video/gl/utils.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSharedPointer>
#include <QSize>
#include <QTextStream>

#include <array>
#include <cstdint>
#include <vector>

namespace core::gl {

namespace {

// Number of frames that can be in flight: after two accepted calls of run, the next one is ignored
// until checkUploaded has returned a sample.
constexpr int slotCount = 2;
constexpr int floatsPerVertex = 4;
constexpr int vertexCount = 4;
constexpr GLsizei vertexStride = floatsPerVertex * sizeof(GLfloat);

// Position x, y and texture position s, t of the triangle strip; texture row 0 (the picture's top row) lands on
// target row 0.
using Quad = std::array<GLfloat, floatsPerVertex * vertexCount>;
constexpr Quad unflippedQuad = {1.f, 1.f, 1.f, 1.f, -1.f, 1.f, 0.f, 1.f, 1.f, -1.f, 1.f, 0.f, -1.f, -1.f, 0.f, 0.f};

// Only the t value of each vertex, its fourth float, changes. The first two vertices lie at y = 1
// and go from t = 1 to t = 0, the last two at y = -1 and go from 0 to 1, so the picture is
// mirrored top to bottom while the positions stay the same.
Quad quad(bool flipped)
{
    Quad result = unflippedQuad;
    if (flipped) {
        for (int vertex = 0; vertex < vertexCount; ++vertex)
            result[std::size_t(vertex * floatsPerVertex + 3)] = vertex < 2 ? 0.f : 1.f;
    }
    return result;
}

void logError(QString const& text)
{
    VZ_LOG(P7::Error, vz::log::Channel::Gl) << text;
}

// Adds one stage of the program from its resource file with the GLSL version of the context put in.
bool addStage(QOpenGLShaderProgram& program, QOpenGLShader::ShaderType type, QString const& path, Functions* functions)
{
    QString text;
    if (path.isEmpty() || !Shader::loadShaderText(path, text))
        return false;
    // The version has to be corrected in the text before the next call, which compiles it.
    Shader::correctShaderVersionIfNeed(functions, text);
    return program.addShaderFromSourceCode(type, text);
}

} // namespace

struct ImageConverter::Impl
{
    // What one frame in flight needs for itself. Textures and buffers have one entry per input and
    // live as long as the ring; the other fields are set anew by run for each frame.
    struct Slot
    {
        std::vector<std::unique_ptr<Texture>> textures;
        std::vector<std::unique_ptr<PixelBufferObject>> buffers;
        // Non-null marks the slot as busy. It also keeps the caller's sample alive until
        // checkUploaded gives it back.
        std::shared_ptr<media::IVideoSample> output;
        // Plain pointer obtained from the sample in output, so it is set and cleared together with
        // it.
        Texture* outputTexture = nullptr;
        QSize frameSize;
        bool flipVertical = false;
    };

    explicit Impl(video::render::ConverterFormat const& format) : format(format) {}

    // The ring is filled only near the end of a successful init, so a non-empty ring also means
    // that functions and the uploaders are set.
    bool prepared() const { return !ring.empty(); }
    int inputCount() const { return format.inputTextureCount(); }

    // Where input i starts in the frame and the rows it reads there; false when the input is empty or would
    // read past the frame's buffer.
    bool inputFits(video::render::IUploadFrame const& frame, QSize frameSize, int input) const;
    int lineStride(video::render::IUploadFrame const& frame, QSize frameSize, int input) const;
    void buildProgram();
    void buildQuad();
    void draw(Slot& slot);

    video::render::ConverterFormat format;
    Functions* functions = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;
    // Stays false when a stage or the link fails. The converter still accepts frames then, but
    // draw only clears the output to opaque black.
    bool linked = false;
    // Orientation of the vertices now in vertexBuffer, which all slots share; it must change
    // together with the buffer's content.
    bool flipped = false;
    int vertexPositionLocation = -1;
    int texturePositionLocation = -1;
    // One entry per input, -1 where the program has no such sampler.
    std::vector<int> samplerLocations;
    GLuint vertexBuffer = 0;
    GLuint vertexArray = 0;
    // Both indices move forward by one slot modulo slotCount, so samples come back in the order in
    // which run accepted their frames.
    int writeIndex = 0;
    int readIndex = 0;
    std::vector<std::unique_ptr<Slot>> ring;
    std::unique_ptr<Framebuffer> framebuffer;
    // One per input and shared by the slots, since its settings depend on the input's format
    // alone.
    std::vector<std::unique_ptr<TextureUploader>> uploaders;
};

// A format answer of -1 means that the frame's own stride applies. Any other value is passed on as
// it is, and inputFits counts zero or less as tightly packed rows.
int ImageConverter::Impl::lineStride(video::render::IUploadFrame const& frame, QSize frameSize, int input) const
{
    int const stride = format.inputTextureLineStride(frameSize, input);
    return stride == -1 ? frame.stride(-1) : stride;
}

bool ImageConverter::Impl::inputFits(video::render::IUploadFrame const& frame, QSize frameSize, int input) const
{
    QSize const size = format.inputTextureSize(frameSize, input);
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // Widened before multiplying so that large sizes can't overflow int.
    auto const rowBytes = static_cast<std::uint64_t>(size.width()) *
                          static_cast<std::uint64_t>(getFormatPixelSize(format.uploadTextureFormat(input)));
    int const stride = lineStride(frame, frameSize, input);
    // A positive stride shorter than a row would make the rows overlap.
    if (stride > 0 && static_cast<std::uint64_t>(stride) < rowBytes)
        return false;
    // The last row counts without its padding, since a buffer may end right after its pixels. With
    // 1920 bytes per row, 1080 rows and a stride of 2048, the span is 2048 * 1079 + 1920 = 2211712
    // bytes, not 2048 * 1080.
    std::uint64_t const span = stride > 0
                                   ? static_cast<std::uint64_t>(stride) * std::uint64_t(size.height() - 1) + rowBytes
                                   : rowBytes * std::uint64_t(size.height());
    return format.inputTextureByteOffset(frameSize, input) + span <= frame.bufferSize();
}

// Each failure is logged and leaves linked false and every location at -1. samplerLocations must
// already have its full size, because entries are written by index.
void ImageConverter::Impl::buildProgram()
{
    program = std::make_unique<QOpenGLShaderProgram>();
    if (!addStage(*program, QOpenGLShader::Vertex, format.vertexShaderSourceFile(), functions)) {
        logError(QStringLiteral("GL Image Converter: add vertex shader failed:") + program->log());
        return;
    }
    if (!addStage(*program, QOpenGLShader::Fragment, format.fragmentShaderSourceFile(), functions)) {
        logError(QStringLiteral("GL Image Converter: add fragment shader failed:") + program->log());
        return;
    }
    if (!program->link()) {
        logError(QStringLiteral("GL Image Converter: link program failed:") + program->log());
        return;
    }
    linked = true;
    program->bind();
    vertexPositionLocation = program->attributeLocation("vertexPositionAttr");
    texturePositionLocation = program->attributeLocation("texturePositionAttr");
    for (int input = 0; input < inputCount(); ++input) {
        // Sampler names count from 1: input 0 is inputTexture1. The search stops at the first name
        // not found, so later inputs keep -1 even if the program has them.
        int const location = program->uniformLocation(QStringLiteral("inputTexture%1").arg(input + 1));
        if (location < 0)
            break;
        samplerLocations[std::size_t(input)] = location;
    }
    program->release();
}

// Runs after buildProgram because it needs the attribute locations; an attribute that the program
// lacks is skipped. The unflipped vertices uploaded here match the initial value of flipped.
void ImageConverter::Impl::buildQuad()
{
    Quad const vertices = quad(false);
    functions->glGenBuffers(1, &vertexBuffer);
    functions->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    functions->glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    functions->glGenVertexArrays(1, &vertexArray);
    functions->glBindVertexArray(vertexArray);
    if (vertexPositionLocation >= 0) {
        // Records the buffer bound to GL_ARRAY_BUFFER in the vertex array, so draw has to bind
        // only the vertex array, and the buffer can be unbound below.
        functions->glVertexAttribPointer(GLuint(vertexPositionLocation), 2, GL_FLOAT, GL_FALSE, vertexStride, nullptr);
        functions->glEnableVertexAttribArray(GLuint(vertexPositionLocation));
    }
    if (texturePositionLocation >= 0) {
        // The texture position follows the two position floats, so it starts 8 bytes into each
        // 16-byte vertex.
        functions->glVertexAttribPointer(GLuint(texturePositionLocation), 2, GL_FLOAT, GL_FALSE, vertexStride,
                                         reinterpret_cast<void const*>(2 * sizeof(GLfloat)));
        functions->glEnableVertexAttribArray(GLuint(texturePositionLocation));
    }
    functions->glBindVertexArray(0);
    functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Renders the slot's input textures into its output texture. Unit 0 is kept for the output and
// input i uses unit i + 1, so binding one never replaces another.
void ImageConverter::Impl::draw(Slot& slot)
{
    framebuffer->bind();
    Texture* const output = slot.outputTexture;
    if (output->textureId() == 0)
        output->generate();
    output->setUnit(0);
    // The vertices are rewritten only when the orientation differs from the last drawn frame,
    // which may have come from the other slot.
    if (slot.flipVertical != flipped) {
        Quad const vertices = quad(slot.flipVertical);
        functions->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        functions->glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices.data());
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
        flipped = slot.flipVertical;
    }
    output->bind();
    output->setMinMagFilter(GL_NEAREST);
    output->resetMipMapLevel();
    output->setSize(slot.frameSize);
    // An output texture that comes back with the same frame size keeps its storage. It must have
    // storage before it is rendered to.
    if (output->allocatedSize() != slot.frameSize)
        output->allocate(slot.frameSize);
    framebuffer->attachTexture(output);
    framebuffer->setRenderToAttachment();
    if (linked)
        program->bind();
    functions->glViewport(slot.frameSize);
    functions->glClearColor(QColor(0, 0, 0, 255));
    functions->glClear(GL_COLOR_BUFFER_BIT);
    // The program's colours, alpha included, replace what is there: blending over the opaque clear would turn
    // every converted alpha into 1.
    GLint blending = GL_FALSE;
    functions->glGetIntegerv(GL_BLEND, &blending);
    if (blending)
        functions->glDisable(GL_BLEND);
    for (int input = 0; input < inputCount(); ++input) {
        Texture* const texture = slot.textures[std::size_t(input)].get();
        texture->setUnit(unsigned(input + 1));
        // Sets a uniform of the program in use, so it depends on the bind above.
        if (linked && samplerLocations[std::size_t(input)] >= 0)
            functions->glUniform1i(samplerLocations[std::size_t(input)], input + 1);
        texture->bind();
        texture->setMinMagFilter(GL_NEAREST);
    }
    if (linked) {
        functions->glBindVertexArray(vertexArray);
        functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
        functions->glBindVertexArray(0);
        program->release();
    }
    // Puts back the blend state found on entry, as the context may be shared with other drawing
    // code.
    if (blending)
        functions->glEnable(GL_BLEND);
    for (auto const& texture : slot.textures)
        texture->unbind();
    framebuffer->detachTexture();
    framebuffer->unbind();
    output->unbind();
    // Set after the draw call, since checkUploaded takes this fence as the sign that the output is
    // finished.
    output->setFence(QSharedPointer<Fence>::create());
}

ImageConverter::ImageConverter(video::render::ConverterFormat const& format)
    : IConverter(format), d(std::make_unique<Impl>(format))
{}

// Without a successful init there is nothing to delete. Otherwise the OpenGL objects are released
// here, while functions can still be used for the buffer and the vertex array.
ImageConverter::~ImageConverter()
{
    if (!d->functions)
        return;
    d->program.reset();
    d->ring.clear();
    d->uploaders.clear();
    d->framebuffer.reset();
    if (d->vertexBuffer)
        d->functions->glDeleteBuffers(1, &d->vertexBuffer);
    if (d->vertexArray)
        d->functions->glDeleteVertexArrays(1, &d->vertexArray);
}

// Does nothing once it has got past the context check. If that check fails, functions stays null
// and a later call can try again.
void ImageConverter::init()
{
    if (d->functions)
        return;
    Functions* const functions = getFunctions(QOpenGLContext::currentContext());
    // Versions 4 and 3 pass; 0, a context with no usable functions, is refused.
    if (!functions || functions->version() <= 2) {
        logError(QStringLiteral("GL Image Converter: lack of open gl 3"));
        return;
    }
    d->functions = functions;
    int const count = d->inputCount();
    // Must come before buildProgram, which writes into this vector.
    d->samplerLocations.assign(std::size_t(count), -1);
    d->buildProgram();
    d->buildQuad();

    std::vector<unsigned> textureFormats;
    for (int input = 0; input < count; ++input) {
        auto uploader = std::make_unique<TextureUploader>();
        uploader->setUnpackAlignment(d->format.textureUnpackAlignment(input));
        uploader->setInputFormat(d->format.uploadTextureFormat(input));
        // draw puts a single fence on the output after all inputs were used, and that is the one
        // checkUploaded looks at.
        uploader->setInsertFence(false);
        d->uploaders.push_back(std::move(uploader));
        unsigned const textureFormat = d->format.inputTextureFormat(input);
        // A format of 0 from the converter format selects GL_RGBA.
        textureFormats.push_back(textureFormat ? textureFormat : unsigned(GL_RGBA));
    }
    for (int index = 0; index < slotCount; ++index) {
        auto slot = std::make_unique<Impl::Slot>();
        for (int input = 0; input < count; ++input) {
            slot->textures.push_back(
                std::make_unique<Texture>(textureFormats[std::size_t(input)], unsigned(input + 1), true));
            slot->buffers.push_back(std::make_unique<PixelBufferObject>(GL_PIXEL_UNPACK_BUFFER, functions));
        }
        d->ring.push_back(std::move(slot));
    }
    d->framebuffer = std::make_unique<Framebuffer>();
}

// Uploads and draws one frame, or returns with the ring unchanged when something is missing, the
// slot is busy or a check fails. No result is reported, so callers learn from canUploadMore
// beforehand whether a slot is free.
void ImageConverter::run(std::shared_ptr<video::render::IUploadFrame> const& frame,
                         std::shared_ptr<media::IVideoSample>& output)
{
    if (!d->prepared() || !frame || !output)
        return;
    Impl::Slot& slot = *d->ring[std::size_t(d->writeIndex)];
    if (slot.output)
        return;
    auto* const sample = dynamic_cast<media::TextureSample*>(output.get());
    auto* const texture = sample ? dynamic_cast<Texture*>(sample->texture()) : nullptr;
    if (!texture) {
        logError(QStringLiteral("GL Image Converter: the output is not an OpenGL texture sample"));
        return;
    }
    QSize const frameSize(frame->width(), frame->height());
    bool fits = frameSize.width() > 0 && frameSize.height() > 0 && frame->data();
    // Stops at the first input that doesn't fit. All inputs are checked before any upload, so a
    // short frame never leaves a slot half filled.
    for (int input = 0; fits && input < d->inputCount(); ++input)
        fits = d->inputFits(*frame, frameSize, input);
    if (!fits) {
        logError(QStringLiteral("GL Image Converter: the %1x%2 frame holds too few bytes for its format")
                     .arg(frameSize.width())
                     .arg(frameSize.height()));
        return;
    }
    // Advanced only after every check has passed; a rejected frame would otherwise leave an empty
    // slot at which checkUploaded would stop.
    d->writeIndex = (d->writeIndex + 1) % slotCount;

    slot.frameSize = frameSize;
    slot.flipVertical = frame->flipVertical();
    slot.output = output;
    slot.outputTexture = texture;
    for (int input = 0; input < d->inputCount(); ++input) {
        auto const index = std::size_t(input);
        Texture* const inputTexture = slot.textures[index].get();
        inputTexture->setUnit(unsigned(input + 1));
        QSize const size = d->format.inputTextureSize(frameSize, input);
        d->uploaders[index]->upload(inputTexture, slot.buffers[index].get(), size.width(), size.height(),
                                    d->lineStride(*frame, frameSize, input),
                                    frame->data() + d->format.inputTextureByteOffset(frameSize, input));
    }
    d->draw(slot);
}

// Looks only at the oldest slot. If the second frame is finished first, it still waits for the
// first one, which keeps the order. An empty result means nothing is pending or the oldest frame
// isn't ready yet.
std::shared_ptr<media::IVideoSample> ImageConverter::checkUploaded()
{
    if (!d->prepared())
        return {};
    Impl::Slot& slot = *d->ring[std::size_t(d->readIndex)];
    if (!slot.output || !slot.outputTexture)
        return {};
    QSharedPointer<Fence> const fence = slot.outputTexture->getFence();
    if (!fence || !fence->isReady())
        return {};
    std::shared_ptr<media::IVideoSample> output = std::move(slot.output);
    slot.output.reset();
    slot.outputTexture = nullptr;
    // The slot is free again from here on, so run can reuse its textures and buffers.
    d->readIndex = (d->readIndex + 1) % slotCount;
    return output;
}

// The write slot is the oldest one when the ring is full, so it becomes free as soon as
// checkUploaded returns a sample.
bool ImageConverter::canUploadMore() const
{
    return d->prepared() && !d->ring[std::size_t(d->writeIndex)]->output;
}

// Counts finished samples that were not collected yet as pending too; false before init, when the
// ring is empty.
bool ImageConverter::hasPendingUploads() const
{
    for (auto const& slot : d->ring) {
        if (slot->output)
            return true;
    }
    return false;
}

// Says nothing about the shaders: it is also true when the program failed to build, which
// hasProgram tells.
bool ImageConverter::isPrepared() const
{
    return d->prepared();
}

bool ImageConverter::hasProgram() const
{
    return d->linked;
}

} // namespace core::gl
