/*
 * Draws a triangle mesh over faces with OpenGL and copies the result back into a QImage. The
 * constructor validates the mesh, fills the fixed buffers, builds one or both shader programs and
 * records the vertex attributes. For a frame, draw guards drawUnchecked, which uploads the picture
 * into the shared framebuffer's texture, blends the mask, then redraws the mesh with a deformed
 * copy of the picture, and reads one rectangle back. The framebuffer, copy texture and read buffer
 * come from the keeper and are shared between painters, so their size may exceed this frame's.
 */
#include "libcore/video/effects/face_mask/opengl_animated_face_texturer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/face_mask/gl_buffer.h"
#include "libcore/video/effects/face_mask/shared_gl_buffer_keeper.h"
#include "libcore/video/effects/face_mask/gl_texture_2d.h"
#include "libcore/video/effects/face_mask/help_funcs.h"
#include "libcore/video/effects/face_mask/opengl_vao_type.h"
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"
#include "libcore/video/gl/functions.h"

#include <QImage>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace core::video::effects::face_modifications {

namespace {

// The two offsets move the whole mesh across the mask texture, which lets the delegate select a
// part of it per draw without rewriting the UV buffer. Attribute locations here and in the next
// shader must match the table in the Impl constructor.
char const* const maskVertexShader = R"(#version 330
layout(location = 0) in vec2 vert;
layout(location = 1) in vec2 inUV;
uniform float xoffset;
uniform float yoffset;
out vec2 UV;
void main()
{
    gl_Position = vec4(vert, 1.0, 1.0);
    UV = vec2(inUV.x + xoffset, inUV.y + yoffset);
}
)";

// Uses location 2 for its UVs where the mask shader uses 1, so both programs can share one set of
// recorded attributes and the position buffer at location 0.
char const* const deformationVertexShader = R"(#version 330
layout(location = 0) in vec2 vert;
layout(location = 2) in vec2 inUV;
out vec2 UV;
void main()
{
    gl_Position = vec4(vert, 1.0, 1.0);
    UV = inUV;
}
)";

char const* const fragmentShader = R"(#version 330
in vec2 UV;
uniform sampler2D mask_texture;
out vec4 color;
void main()
{
    color = texture(mask_texture, UV);
}
)";

// Gives hexadecimal codes joined by commas: 1280 and 1282 become "0x500, 0x502". An empty list
// gives an empty string.
std::string errorList(std::vector<GLenum> const& errors)
{
    std::string text;
    for (GLenum const error : errors) {
        if (!text.empty())
            text += ", ";
        text += "0x" + QString::number(error, 16).toStdString();
    }
    return text;
}

// The pixel rectangle of the frame that holds every face of the list, clamped to the frame. Empty when no face has a
// point or the faces lie wholly outside the frame: then nothing is to be read back.
struct ReadBackRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Landmarks are fractions of the frame. Points (0.25, 0.5) and (0.75, 1.25) on a 640 x 480 frame
// give x 160, y 240, width 0.75 * 640 - 160 = 320 and, with the bottom clamped to 1, height 480 -
// 240 = 240.
ReadBackRect readBackRect(std::vector<FaceObject> const& faces, int frameWidth, int frameHeight)
{
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (FaceObject const& face : faces) {
        for (TPoint<double> const& point : face.points) {
            // A NaN or infinite coordinate would spoil the minimum and maximum for all the other
            // points.
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                continue;
            if (!any) {
                // The first usable point seeds all four edges. Starting from the zeros above would
                // stretch the rectangle to the frame's corner.
                left = right = point.x;
                top = bottom = point.y;
                any = true;
                continue;
            }
            left = std::min(left, point.x);
            right = std::max(right, point.x);
            top = std::min(top, point.y);
            bottom = std::max(bottom, point.y);
        }
    }
    ReadBackRect rect;
    if (!any)
        return rect;
    double const x0 = std::max(0.0, left) * frameWidth;
    double const y0 = std::max(0.0, top) * frameHeight;
    double const width = std::min(1.0, right) * frameWidth - x0;
    double const height = std::min(1.0, bottom) * frameHeight - y0;
    // Faces that have left the frame give a negative extent: that frame is skipped rather than failed.
    if (!(width > 0) || !(height > 0) || x0 >= frameWidth || y0 >= frameHeight)
        return rect;
    // The checks above leave x0 and y0 inside the frame, so these conversions cannot overflow. An
    // extent below one pixel truncates to 0, which the caller treats as empty.
    rect.x = int(x0);
    rect.y = int(y0);
    rect.width = std::min(int(width), frameWidth - rect.x);
    rect.height = std::min(int(height), frameHeight - rect.y);
    return rect;
}

} // namespace

FaceTexturerAbstract::~FaceTexturerAbstract() = default;

// Derives publicly from IPainter because it hands itself to the keeper, both to register and to
// identify its size requests. Its OpenGL objects are members, so those already built are released
// if a later step of the constructor throws.
class OpenGLAnimatedFaceTexturer::Impl : private OpenGLVAOType, public IPainter
{
public:
    // These names must equal the uniforms declared in the shader sources; they are looked up as
    // text.
    static constexpr char const* textureName = "mask_texture";
    static constexpr char const* xoffsetName = "xoffset";
    static constexpr char const* yoffsetName = "yoffset";

    Impl(std::vector<std::uint32_t> const& indices, QImage const& maskImage,
         std::vector<TPoint<double>> const& maskPoints, std::unique_ptr<AtlasAnimationDelegateAbstract> delegate,
         bool needMask, bool needDeformate);
    ~Impl() override;

    bool draw(QImage* frame, std::vector<FaceObject> const& facesA, std::vector<FaceObject> const& facesB);

private:
    void buildProgram(QOpenGLShaderProgram& program, char const* vertexSource);
    void loadMaskTexture(QImage const& maskImage);
    void writePositions(FaceObject const& face);
    void drawMesh();
    bool drawUnchecked(QImage* frame, std::vector<FaceObject> const& facesA, std::vector<FaceObject> const& facesB);
    // Once per texturer: a failing mask fails on every frame.
    void reportDrawFailure(std::string const& what);

    // One more than the largest mesh index. The vertex buffers hold this many x, y pairs, and a
    // face needs at least this many landmarks to be drawn.
    int m_vertexCount = 0;
    bool m_needMask = false;
    bool m_needDeformate = false;
    std::unique_ptr<AtlasAnimationDelegateAbstract> m_delegate;
    int m_indexCount = 0;
    std::shared_ptr<SharedGLBufferKeeper> m_keeper;
    GLBuffer m_indexBuffer{ElementArrayBuffer, StaticDraw};
    GLBuffer m_maskUVBuffer{ArrayBuffer, StaticDraw};
    // Holds the places in the copied picture from which the deformation pass samples; rewritten
    // for each face pair, as is the position buffer.
    GLBuffer m_deformationUVBuffer{ArrayBuffer, StreamDraw};
    GLBuffer m_vertexBuffer{ArrayBuffer, StreamDraw};
    // Exists even without a mask pass, since the deformation program takes its sampler unit from
    // it; a picture is loaded only when a mask is wanted.
    GLTexture2D m_maskTexture{RGBA, 0};
    QOpenGLShaderProgram m_maskProgram;
    QOpenGLShaderProgram m_deformationProgram;
    bool m_registered = false;
    // Set by the first report and not cleared again, so it silences both kinds of failure that
    // draw can report.
    bool m_drawFailureLogged = false;
    // The largest frame size this painter has met so far; these values only grow.
    int m_requestWidth = 1;
    int m_requestHeight = 1;
    int m_maxTextureSize = 0;
};

OpenGLAnimatedFaceTexturer::Impl::Impl(std::vector<std::uint32_t> const& indices, QImage const& maskImage,
                                       std::vector<TPoint<double>> const& maskPoints,
                                       std::unique_ptr<AtlasAnimationDelegateAbstract> delegate, bool needMask,
                                       bool needDeformate)
    : m_needMask(needMask), m_needDeformate(needDeformate), m_delegate(std::move(delegate)),
      m_keeper(SharedGLBufferKeeper::shared())
{
    core::gl::Functions* const gl = funcs();
    // Errors left by earlier code on this context are not this mask's.
    helpFuncs::takeGLErrors(gl);

    // Has to come before max_element is dereferenced below, which for an empty list would read
    // past the end.
    if (indices.empty())
        throw std::runtime_error("No mesh indices");
    if (indices.size() % 3 != 0)
        throw std::runtime_error("Mesh indices are not whole triangles");
    if (!m_delegate)
        throw std::runtime_error("No animation delegate");
    std::uint32_t const largest = *std::max_element(indices.begin(), indices.end());
    // The positions come from at most this many landmarks; a larger index cannot be a landmark.
    if (largest >= 4096)
        throw std::runtime_error("Mesh index beyond the landmarks");
    // Indices 0, 1, 2, 2, 1, 5 give a largest index of 5, so 6 vertices, and an index count of 6
    // for two triangles. The limit above also keeps the addition and the conversion in range.
    m_vertexCount = int(largest) + 1;
    m_indexCount = int(indices.size());
    // The UV buffer gets one pair per mask point, so with fewer points than vertices the mesh
    // would index beyond its end.
    if (needMask && int(maskPoints.size()) < m_vertexCount)
        throw std::runtime_error("Too few points");
    if (!needMask && !needDeformate)
        throw std::logic_error("needMask or needDeformate not must be false in same time.");

    GLint largestTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    m_maxTextureSize = int(largestTexture);

    bindVAO();
    helpFuncs::enableBlendFuncsForARGBPremultiplied(gl);

    m_indexBuffer.bind();
    m_indexBuffer.loadData(indices.data(), int(indices.size() * sizeof(std::uint32_t)));
    m_indexBuffer.unbind();

    if (needMask) {
        std::vector<TPoint<double>> const uv = m_delegate->processControlPoints(maskPoints);
        // Sized by the mask points and not by the delegate's answer: a shorter answer leaves the
        // remaining pairs at 0, 0, and a longer one is cut off.
        std::vector<float> data(maskPoints.size() * 2, 0.0f);
        for (std::size_t i = 0; i < uv.size() && i < maskPoints.size(); ++i) {
            data[2 * i] = float(uv[i].x);
            data[2 * i + 1] = float(uv[i].y);
        }
        m_maskUVBuffer.bind();
        m_maskUVBuffer.loadData(data.data(), int(data.size() * sizeof(float)));
        m_maskUVBuffer.unbind();
    }
    // Gives both per-face buffers their full storage now. The later writes map the recorded size
    // and do not allocate, so without this they would get a null pointer.
    std::vector<float> const zeros(std::size_t(m_vertexCount) * 2, 0.0f);
    if (needDeformate) {
        m_deformationUVBuffer.bind();
        m_deformationUVBuffer.loadData(zeros.data(), int(zeros.size() * sizeof(float)));
        m_deformationUVBuffer.unbind();
    }
    m_vertexBuffer.bind();
    m_vertexBuffer.loadData(zeros.data(), int(zeros.size() * sizeof(float)));
    m_vertexBuffer.unbind();

    if (needMask) {
        loadMaskTexture(maskImage);
        buildProgram(m_maskProgram, maskVertexShader);
        // Uniforms go to the program in use, which works here because buildProgram leaves the
        // program bound.
        m_maskProgram.setUniformValue(textureName, GLint(m_maskTexture.unit()));
        m_maskProgram.setUniformValue(xoffsetName, 0.0f);
        m_maskProgram.setUniformValue(yoffsetName, 0.0f);
    }
    if (needDeformate) {
        buildProgram(m_deformationProgram, deformationVertexShader);
        m_deformationProgram.setUniformValue(textureName, GLint(m_maskTexture.unit()));
    }

    struct Attribute
    {
        bool wanted;
        GLBuffer* buffer;
        GLuint location;
    };
    // Columns are whether the attribute is used, its buffer, and its location in the shaders. A
    // buffer that is not wanted was given no storage above, so enabling its attribute would make
    // draws read from an empty buffer.
    for (Attribute const& attribute : {Attribute{true, &m_vertexBuffer, 0}, Attribute{needMask, &m_maskUVBuffer, 1},
                                       Attribute{needDeformate, &m_deformationUVBuffer, 2}}) {
        if (!attribute.wanted)
            continue;
        attribute.buffer->bind();
        // Records the buffer bound at this moment as the attribute's source, so it can be unbound
        // straight after. Stride 0 means the two-float pairs lie back to back.
        gl->glVertexAttribPointer(attribute.location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl->glEnableVertexAttribArray(attribute.location);
        attribute.buffer->unbind();
    }
    gl->glUseProgram(0);

    m_keeper->registerPainter(this);
    m_registered = true;
    unbindVAO();

    std::vector<GLenum> const errors = helpFuncs::takeGLErrors(gl);
    if (!errors.empty())
        throw std::runtime_error("OpenGL error after building the face mask: " + errorList(errors));
}

OpenGLAnimatedFaceTexturer::Impl::~Impl()
{
    if (m_registered)
        m_keeper->unregisterPainter(this);
}

// Creates, compiles and links in that order and throws at the first step that fails. On success
// the program stays in use for the caller's uniform calls.
void OpenGLAnimatedFaceTexturer::Impl::buildProgram(QOpenGLShaderProgram& program, char const* vertexSource)
{
    if (!program.create())
        throw std::runtime_error("Creating of shader is failed");
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource))
        throw std::runtime_error("Compiling of vertex shader is failed");
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader))
        throw std::runtime_error("Compiling of fragment shader is failed");
    if (!program.link())
        throw std::runtime_error("Linking of fragment shader is failed");
    program.bind();
}

void OpenGLAnimatedFaceTexturer::Impl::loadMaskTexture(QImage const& maskImage)
{
    core::gl::Functions* const gl = funcs();
    // Matches the blend function, which expects colours already multiplied by alpha. A null
    // picture stays null through the conversion and is refused below.
    QImage image = maskImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::runtime_error("No mask picture");
    GLint largest = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // An oversized picture is shrunk to the limit on each side separately. The UVs are fractions
    // of the texture, so they still meet the same parts of the picture: with a limit of 4096, 8192
    // x 1000 becomes 4096 x 1000.
    if (largest > 0 && (image.width() > largest || image.height() > largest))
        image = image.scaled(std::min(image.width(), int(largest)), std::min(image.height(), int(largest)),
                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Tells OpenGL the row stride in pixels, four bytes each. This is context-wide state, so it is
    // put back to 0 on both the normal and the throwing path; otherwise later uploads would be
    // read with this picture's stride.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
    m_maskTexture.bind();
    try {
        // Qt stores this format as B, G, R, A on a little-endian machine, yet it is uploaded as
        // RGBA. The frame is uploaded and read back under the same label, so a frame with that
        // byte order gets its colours back in the right places.
        m_maskTexture.loadImageData(image.constBits(), image.width(), image.height(), RGBA);
    } catch (...) {
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        throw;
    }
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The caller must have checked that the face has m_vertexCount landmarks, as the loop indexes them
// without a test.
void OpenGLAnimatedFaceTexturer::Impl::writePositions(FaceObject const& face)
{
    m_vertexBuffer.bind();
    // If mapping fails nothing is written, but OpenGL has recorded an error, and drawUnchecked
    // then throws before it touches the frame.
    if (auto* const target = reinterpret_cast<float*>(m_vertexBuffer.mapToWrite())) {
        for (int i = 0; i < m_vertexCount; ++i) {
            // Maps 0..1 to OpenGL's -1..1, so 0.25 becomes -0.5. y is not flipped: the frame's
            // first row is uploaded as texture row 0, which lies at -1.
            target[2 * i] = float(face.points[std::size_t(i)].x * 2 - 1);
            target[2 * i + 1] = float(face.points[std::size_t(i)].y * 2 - 1);
        }
        m_vertexBuffer.unmap();
    }
}

// Reads indices from the bound element buffer, where the null pointer means offset 0.
void OpenGLAnimatedFaceTexturer::Impl::drawMesh()
{
    funcs()->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
}

bool OpenGLAnimatedFaceTexturer::Impl::draw(QImage* frame, std::vector<FaceObject> const& facesA,
                                            std::vector<FaceObject> const& facesB)
{
    core::gl::Functions* const gl = funcs();
    // Discards errors recorded before this draw, so that the checks below blame the mask only for
    // its own.
    helpFuncs::takeGLErrors(gl);
    bool changed = false;
    try {
        changed = drawUnchecked(frame, facesA, facesB);
    } catch (std::exception const& error) {
        reportDrawFailure(std::string("A face mask was not drawn, the frame is left as it was: ") + error.what());
        changed = false;
    }
    // Leave the context as the rest of the video thread expects it, whatever happened above.
    gl->glUseProgram(0);
    unbindVAO();
    gl->glEnable(GL_CULL_FACE);
    std::vector<GLenum> const errors = helpFuncs::takeGLErrors(gl);
    // Without a change, either nothing was drawn or the exception was already reported. Errors
    // found only here do not undo the frame, which has been written by then, so the result stays
    // true.
    if (!errors.empty() && changed)
        reportDrawFailure("OpenGL error after a face mask was drawn: " + errorList(errors));
    return changed;
}

bool OpenGLAnimatedFaceTexturer::Impl::drawUnchecked(QImage* frame, std::vector<FaceObject> const& facesA,
                                                     std::vector<FaceObject> const& facesB)
{
    // The upload below sets no row stride, so the rows must be packed: a 640-pixel frame has to
    // have exactly 2560 bytes per line.
    if (!frame || frame->isNull() || frame->depth() != 32 || frame->bytesPerLine() != frame->width() * 4)
        return false;
    int const width = frame->width();
    int const height = frame->height();
    // A frame the shared texture cannot hold would leave the shared objects failing to resize for every painter.
    if (width > m_maxTextureSize || height > m_maxTextureSize)
        throw std::runtime_error("The frame is larger than OpenGL textures can be");
    // Taken from facesA alone, so pixels outside their bounds are not copied back, whatever was
    // drawn there.
    ReadBackRect const rect = readBackRect(facesA, width, height);
    // A painter never asks for less than it once drew: frames of changing sizes do not reallocate the shared
    // objects on every frame.
    m_requestWidth = std::max(m_requestWidth, width);
    m_requestHeight = std::max(m_requestHeight, height);
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    // A face with fewer landmarks than the mesh has no place for some of its corners: it is not drawn.
    auto const drawable = [this](FaceObject const& face) { return int(face.points.size()) >= m_vertexCount; };

    core::gl::Functions* const gl = funcs();
    // The mesh's winding is not checked, and with culling on, triangles facing the other way would
    // vanish.
    gl->glDisable(GL_CULL_FACE);
    helpFuncs::enableBlendFuncsForARGBPremultiplied(gl);
    bindVAO();

    // Has to precede the upload and the copy below, which write into existing storage and allocate
    // nothing.
    m_keeper->requestBufferSize(m_requestWidth, m_requestHeight, this);
    GLFramebuffer& framebuffer = m_keeper->framebuffer();
    framebuffer.texture.bind();
    framebuffer.texture.loadSubImageData(frame->constBits(), 0, 0, width, height, RGBA);
    framebuffer.bind();
    // Limits drawing to the corner that holds this frame, so landmark 1.0 falls on the frame's
    // edge even when the shared texture is larger.
    gl->glViewport(0, 0, width, height);

    // Needed on every draw: the constructor unbound the index buffer while the vertex array was
    // bound, and a vertex array remembers its element buffer binding.
    m_indexBuffer.bind();

    if (m_needMask) {
        m_maskProgram.bind();
        m_maskTexture.bind();
        double x = 0;
        double y = 0;
        // Asked once per draw, so all faces of a frame show the same part of the mask picture.
        m_delegate->getOffsets(x, y);
        m_maskProgram.setUniformValue(xoffsetName, float(x));
        m_maskProgram.setUniformValue(yoffsetName, float(y));
        for (FaceObject const& face : facesB) {
            if (!drawable(face))
                continue;
            // Each face overwrites the same buffer and is drawn before the next one is written.
            // The plain write mapping is synchronised, so OpenGL finishes with the old positions
            // first.
            writePositions(face);
            drawMesh();
        }
    }

    // Runs after the mask pass, so when both are wanted the mask is part of the picture that gets
    // deformed.
    if (m_needDeformate) {
        m_deformationProgram.bind();
        // Sampling the texture that is being drawn into has undefined results, so the pass reads
        // from a copy. Binding it takes the place of the mask texture on the unit the sampler
        // reads.
        GLTexture2D& copy = m_keeper->texture2D();
        copy.bind();
        gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, copy.width(), copy.height());
        // Faces are paired by position in the two lists: facesB says where a vertex takes its
        // picture from, facesA where it is drawn. Faces without a partner are left out.
        std::size_t const common = std::min(facesA.size(), facesB.size());
        for (std::size_t i = 0; i < common; ++i) {
            if (!drawable(facesA[i]) || !drawable(facesB[i]))
                continue;
            m_deformationUVBuffer.bind();
            if (auto* const target = reinterpret_cast<float*>(m_deformationUVBuffer.mapToWrite())) {
                // The copy texture is as large as the largest frame of any painter: scale the landmarks into
                // this frame's corner of it so a second, larger painter does not shift this one's picture.
                double const sx = double(width) / copy.width();
                // For a 640-pixel-wide frame in a 1280-pixel-wide copy sx is 0.5: landmark 0.5
                // becomes 0.25, which is texel 320 and so the middle of the frame.
                double const sy = double(height) / copy.height();
                for (int p = 0; p < m_vertexCount; ++p) {
                    target[2 * p] = float(facesB[i].points[std::size_t(p)].x * sx);
                    target[2 * p + 1] = float(facesB[i].points[std::size_t(p)].y * sy);
                }
                m_deformationUVBuffer.unmap();
            }
            writePositions(facesA[i]);
            drawMesh();
        }
    }
    gl->glUseProgram(0);

    // Nothing goes back into the frame when any step above failed: the frame stays as it came.
    std::vector<GLenum> errors = helpFuncs::takeGLErrors(gl);
    // Checked ahead of the read-back so that a failed map, upload or draw cannot reach the frame.
    if (!errors.empty())
        throw std::runtime_error("OpenGL error while drawing the face mask: " + errorList(errors));

    GLBuffer& readBuffer = m_keeper->pixelReadBuffer();
    readBuffer.bind();
    // With a pixel pack buffer bound, the null pointer is an offset into that buffer, so the
    // pixels land there and not in client memory.
    gl->glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    int const rowBytes = rect.width * 4;
    // Only the bytes of this rectangle are mapped, 320 * 4 * 240 = 307200 for a 320 x 240 one; the
    // shared buffer must hold at least that many. Mapping waits until the pixels have arrived.
    std::uint8_t const* const pixels = readBuffer.mapToRead(rowBytes * rect.height);
    errors = helpFuncs::takeGLErrors(gl);
    if (!pixels || !errors.empty()) {
        // The buffer is shared: left mapped, it would refuse the next map, and left bound, it
        // would redirect later pixel reads.
        if (pixels)
            readBuffer.unmap();
        readBuffer.unbind();
        throw std::runtime_error("OpenGL error while reading the face mask back: " + errorList(errors));
    }
    // Taken only now because bits() makes a deep copy when the image data is shared, which a
    // failed draw need not pay for.
    std::uint8_t* const bits = frame->bits();
    int const frameRow = frame->bytesPerLine();
    // Copies row by row, since the source rows are rect.width pixels long and the frame's rows are
    // longer unless the rectangle spans the full width. Pixels outside the rectangle keep their
    // values.
    for (int row = 0; row < rect.height; ++row)
        std::memcpy(bits + std::size_t(rect.y + row) * frameRow + std::size_t(rect.x) * 4,
                    pixels + std::size_t(row) * rowBytes, std::size_t(rowBytes));
    readBuffer.unmap();
    readBuffer.unbind();
    return true;
}

void OpenGLAnimatedFaceTexturer::Impl::reportDrawFailure(std::string const& what)
{
    if (m_drawFailureLogged)
        return;
    m_drawFailureLogged = true;
    VZ_LOG(P7::Warning, vz::log::Channel::Effects) << what.c_str();
}

OpenGLAnimatedFaceTexturer::OpenGLAnimatedFaceTexturer(std::vector<std::uint32_t> const& indices,
                                                       QImage const& maskImage,
                                                       std::vector<TPoint<double>> const& maskPoints,
                                                       AtlasAnimationDelegateAbstract* delegate, bool needMask,
                                                       bool needDeformate)
{
    // Owned from here on: a throwing Impl (or one of its bases) frees it with this pointer.
    std::unique_ptr<AtlasAnimationDelegateAbstract> owned(delegate);
    d = std::make_unique<Impl>(indices, maskImage, maskPoints, std::move(owned), needMask, needDeformate);
}

OpenGLAnimatedFaceTexturer::~OpenGLAnimatedFaceTexturer() = default;

bool OpenGLAnimatedFaceTexturer::drawFaceObjects(QImage* frame, std::vector<FaceObject> const& facesA,
                                                 std::vector<FaceObject> const& facesB)
{
    return d->draw(frame, facesA, facesB);
}

} // namespace core::video::effects::face_modifications
