/*
 * Builds the shader programs for the transitions and feeds them, pass by pass, with textures,
 * progress, matrices and scissor rectangles. The base class is a crossfade that samples both
 * pictures in one pass; the derived classes override shader files, pass count and uniforms as they
 * need. prepareProgram compiles, links and looks up locations, and must have run before values are
 * set. For a frame, progress and canvas size go in first, then setUniformValues is called before
 * each draw with the program bound. The drawing itself is done by the caller.
 */
#include "libcore/video/gl/transitions/transition_type.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"

#include <QOpenGLShaderProgram>

#include <cmath>

namespace core::gl {

namespace {

QString const kPassVertices = QStringLiteral(":/shaders/transitions/pass_vertices.vsh");
QString const kPassVerticesMatrix = QStringLiteral(":/shaders/transitions/pass_vertices_matrix.vsh");
QString const kCrossfade = QStringLiteral(":/shaders/transitions/crossfade.fsh");
QString const kPassSingleTexture = QStringLiteral(":/shaders/transitions/pass_single_texture.fsh");
QString const kThroughColor = QStringLiteral(":/shaders/transitions/through_color.fsh");

// A sampler uniform takes a texture unit number, not a texture name, so the units must already be
// assigned when this runs.
int unitOf(Texture* texture)
{
    return texture ? int(texture->unit()) : 0;
}

// Identity, then the translation, then the scaling: the vertex is scaled first and then moved.
QMatrix4x4 moveAndScale(float tx, float ty, float scale)
{
    QMatrix4x4 matrix;
    matrix.setToIdentity();
    matrix.translate(tx, ty);
    matrix.scale(scale, scale);
    return matrix;
}

} // namespace

TransitionType::TransitionType(Functions* functions) : m_functions(functions) {}

TransitionType::~TransitionType() = default;

QString TransitionType::vertexShaderSourceFile() const
{
    return kPassVertices;
}

QString TransitionType::fragmentShaderSourceFile() const
{
    return kCrossfade;
}

int TransitionType::textureCount() const
{
    return 2;
}

bool TransitionType::drawsOutgoing() const
{
    return true;
}

bool TransitionType::drawsIncoming() const
{
    return true;
}

bool TransitionType::isTwoPass() const
{
    return false;
}

bool TransitionType::usesScissor() const
{
    return false;
}

bool TransitionType::resolveUniformLocations()
{
    bool found = true;
    // A two-pass type draws one picture at a time through a single sampler although its
    // textureCount is 2, so both conditions are needed. In the other branch all three sampler
    // locations are the same.
    if (textureCount() == 2 && !isTwoPass()) {
        m_textureFromLocation = m_program->uniformLocation("textureFrom");
        m_textureToLocation = m_program->uniformLocation("textureTo");
        found = m_textureFromLocation >= 0 && m_textureToLocation >= 0;
    } else {
        m_textureCurrentLocation = m_program->uniformLocation("textureCurrent");
        m_textureFromLocation = m_textureCurrentLocation;
        m_textureToLocation = m_textureCurrentLocation;
        found = m_textureCurrentLocation >= 0;
    }
    m_progressLocation = m_program->uniformLocation("progress");
    return found && m_progressLocation >= 0;
}

void TransitionType::setUniformValues(Texture* incoming, Texture* outgoing, int)
{
    // With incoming on unit 1 and outgoing on unit 2, textureFrom gets 2 and textureTo gets 1.
    m_program->setUniformValue(m_textureFromLocation, unitOf(outgoing));
    m_program->setUniformValue(m_textureToLocation, unitOf(incoming));
    m_program->setUniformValue(m_progressLocation, float(m_progress));
}

void TransitionType::setProgress(double progress)
{
    m_progress = progress;
}

void TransitionType::setCanvasSize(QSize const& size)
{
    m_canvasSize = size;
}

bool TransitionType::createProgram()
{
    ++m_programBuilds;
    // Replaces any earlier program, so locations found in that one no longer hold and have to be
    // looked up again.
    m_program = std::make_unique<QOpenGLShaderProgram>();
    QString vertex;
    QString fragment;
    Shader::loadShaderText(vertexShaderSourceFile(), vertex);
    Shader::loadShaderText(fragmentShaderSourceFile(), fragment);
    Shader::correctShaderVersionIfNeed(m_functions, vertex);
    Shader::correctShaderVersionIfNeed(m_functions, fragment);
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)) {
        VZ_LOG(P7::Error, vz::log::Channel::Gl) << "GL Transition: vertex shader failed: " << m_program->log();
        return false;
    }
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        VZ_LOG(P7::Error, vz::log::Channel::Gl) << "GL Transition: fragment shader failed: " << m_program->log();
        return false;
    }
    if (!m_program->link()) {
        VZ_LOG(P7::Error, vz::log::Channel::Gl) << "GL Transition: link program failed: " << m_program->log();
        return false;
    }
    return true;
}

bool TransitionType::resolveAttributeLocations()
{
    m_vertexPositionLocation = m_program->attributeLocation("vertexPositionAttr");
    m_texturePositionLocation = m_program->attributeLocation("texturePositionAttr");
    return m_vertexPositionLocation >= 0 && m_texturePositionLocation >= 0;
}

void TransitionType::prepareProgram()
{
    m_valid = createProgram();
    if (!m_valid)
        return;
    m_program->bind();
    if (!resolveAttributeLocations())
        m_valid = false;
    m_program->release();
    // Validity rests on the build and the attributes alone. A uniform that is absent has location
    // -1, and setting a value there does nothing.
    resolveUniformLocations();
}

// Through a colour

QString TransitionTypeThroughColor::fragmentShaderSourceFile() const
{
    return kThroughColor;
}

int TransitionTypeThroughColor::textureCount() const
{
    return 1;
}

bool TransitionTypeThroughColor::drawsOutgoing() const
{
    // At exactly 0.5 the incoming picture takes over. drawsIncoming and setUniformValues split at
    // the same point and must agree with this, or the sampler would name a unit whose texture was
    // not bound.
    return m_progress < 0.5;
}

bool TransitionTypeThroughColor::drawsIncoming() const
{
    return m_progress >= 0.5;
}

bool TransitionTypeThroughColor::resolveUniformLocations()
{
    bool const base = TransitionType::resolveUniformLocations();
    m_colorLocation = m_program->uniformLocation("transitionColor");
    return base && m_colorLocation >= 0;
}

void TransitionTypeThroughColor::setUniformValues(Texture* incoming, Texture* outgoing, int)
{
    m_program->setUniformValue(m_textureCurrentLocation, unitOf(m_progress < 0.5 ? outgoing : incoming));
    m_program->setUniformValue(m_progressLocation, float(m_progress));
    m_program->setUniformValue(m_colorLocation, float(m_color.redF()), float(m_color.greenF()), float(m_color.blueF()),
                               float(m_color.alphaF()));
}

void TransitionTypeThroughColor::setTransitionColor(QColor const& color)
{
    m_color = color;
}

// Flow

QString TransitionTypeFlow::vertexShaderSourceFile() const
{
    return kPassVerticesMatrix;
}

QString TransitionTypeFlow::fragmentShaderSourceFile() const
{
    return kPassSingleTexture;
}

bool TransitionTypeFlow::isTwoPass() const
{
    return true;
}

bool TransitionTypeFlow::resolveUniformLocations()
{
    bool const base = TransitionType::resolveUniformLocations();
    m_matrixLocation = m_program->uniformLocation("matrix");
    return base && m_matrixLocation >= 0;
}

void TransitionTypeFlow::setUniformValues(Texture* incoming, Texture* outgoing, int pass)
{
    float const p = float(m_progress);
    m_program->setUniformValue(m_textureCurrentLocation, unitOf(pass == 1 ? outgoing : incoming));
    m_program->setUniformValue(m_progressLocation, p);
    // Clip space is 2 wide, so a shift of 2 is one whole canvas. The outgoing picture goes from 0
    // to -2 while the incoming one follows from 2 to 0.
    float const shift = pass == 1 ? -2.0f * p : 2.0f - 2.0f * p;
    float const offCentre = 2.0f * p - 1.0f;
    // Both pictures are full size at either end and shrink to 0.6 midway. At p = 0.25, offCentre
    // is -0.5 and scale is 0.7, with shifts of -0.5 and 1.5.
    float const scale = 0.4f * offCentre * offCentre + 0.6f;
    m_matrix = m_isHorizontal ? moveAndScale(shift, 0.0f, scale) : moveAndScale(0.0f, shift, scale);
    m_program->setUniformValue(m_matrixLocation, m_matrix);
}

void TransitionTypeFlow::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

// Popup

QString TransitionTypePopup::vertexShaderSourceFile() const
{
    return kPassVerticesMatrix;
}

QString TransitionTypePopup::fragmentShaderSourceFile() const
{
    return kPassSingleTexture;
}

bool TransitionTypePopup::isTwoPass() const
{
    return true;
}

bool TransitionTypePopup::resolveUniformLocations()
{
    bool const base = TransitionType::resolveUniformLocations();
    m_matrixLocation = m_program->uniformLocation("matrix");
    return base && m_matrixLocation >= 0;
}

void TransitionTypePopup::setUniformValues(Texture* incoming, Texture* outgoing, int pass)
{
    // 3.14 rather than pi, as the software transitions use: the curve stops just short of 1.
    float const e = float(0.5 - 0.5 * std::cos(3.14 * m_progress));
    float ox = 0.0f;
    float oy = 0.0f;
    // The signs pick the corner into which the outgoing picture shrinks; the incoming one grows
    // out of the opposite corner. For other types both stay centred.
    switch (m_type) {
    case 7:
        ox = 1.0f, oy = 1.0f;
        break;
    case 8:
        ox = -1.0f, oy = 1.0f;
        break;
    case 9:
        ox = 1.0f, oy = -1.0f;
        break;
    case 10:
        ox = -1.0f, oy = -1.0f;
        break;
    default:
        break;
    }
    m_program->setUniformValue(m_textureCurrentLocation, unitOf(pass == 1 ? outgoing : incoming));
    // With type 7 and e = 0.25, the outgoing picture has scale 0.75 around (0.25, 0.25) and spans
    // -0.5 to 1 on both axes; the incoming one has scale 0.25 around (-0.75, -0.75) and spans -1
    // to -0.5. They meet at one corner and do not overlap.
    m_matrix = pass == 1 ? moveAndScale(ox * e, oy * e, 1.0f - e) : moveAndScale(-ox * (1.0f - e), -oy * (1.0f - e), e);
    m_program->setUniformValue(m_matrixLocation, m_matrix);
}

void TransitionTypePopup::setType(int type)
{
    m_type = type;
}

// Split

QString TransitionTypeSplit::fragmentShaderSourceFile() const
{
    return kPassSingleTexture;
}

bool TransitionTypeSplit::isTwoPass() const
{
    return true;
}

bool TransitionTypeSplit::usesScissor() const
{
    return true;
}

void TransitionTypeSplit::setUniformValues(Texture* incoming, Texture* outgoing, int pass)
{
    int const width = m_canvasSize.width();
    int const height = m_canvasSize.height();
    if (pass == 1) {
        m_program->setUniformValue(m_textureCurrentLocation, unitOf(m_isOutDirection ? outgoing : incoming));
        // The rectangle of an earlier band would otherwise still crop this pass, which has to fill
        // the whole canvas.
        m_functions->glScissor(0, 0, width, height);
        return;
    }
    // The band replaces what lies under it. Its colour is already premultiplied, so it is taken as it is.
    m_functions->glBlendFunc(GL_ONE, GL_ZERO);
    m_program->setUniformValue(m_textureCurrentLocation, unitOf(m_isOutDirection ? incoming : outgoing));
    // Outwards, the incoming band grows from the centre; inwards, the outgoing band shrinks
    // towards it.
    float const f = float(m_isOutDirection ? m_progress : 1.0 - m_progress);
    if (m_isHorizontal) {
        // At progress 0.25 on a canvas 1920 wide, an outward band is 480 wide from x = 720 and an
        // inward one 1440 wide from x = 240. The scissor only crops the quad, so the picture does
        // not move.
        int const w = int(f * float(width));
        m_functions->glScissor((width - w) / 2, 0, w, height);
    } else {
        int const h = int(f * float(height));
        m_functions->glScissor(0, (height - h) / 2, width, h);
    }
}

void TransitionTypeSplit::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

void TransitionTypeSplit::setIsOutDirection(bool out)
{
    m_isOutDirection = out;
}

void TransitionTypeSplit::setType(int type)
{
    // Type 12 is horizontal outwards, 13 vertical outwards, 14 horizontal inwards and 15 vertical
    // inwards. Other numbers leave the settings as they were.
    if (type < 12 || type > 15)
        return;
    m_isHorizontal = type == 12 || type == 14;
    m_isOutDirection = type == 12 || type == 13;
}

// Wipe

QString TransitionTypeWipe::fragmentShaderSourceFile() const
{
    return kPassSingleTexture;
}

bool TransitionTypeWipe::isTwoPass() const
{
    return true;
}

bool TransitionTypeWipe::usesScissor() const
{
    return true;
}

void TransitionTypeWipe::setUniformValues(Texture* incoming, Texture* outgoing, int pass)
{
    int const width = m_canvasSize.width();
    int const height = m_canvasSize.height();
    // The share still held by the outgoing picture. Progress has to lie within 0 to 1, as OpenGL
    // rejects a negative scissor size.
    double const q = 1.0 - m_progress;
    int const cw = int(double(width) * q);
    int const ch = int(double(height) * q);
    if (pass == 1) {
        m_program->setUniformValue(m_textureCurrentLocation, unitOf(outgoing));
        // At width 1920 and progress 0.25, cw is 1440: the outgoing picture keeps x from 480 to
        // 1920 and the incoming one fills 0 to 480.
        if (m_isHorizontal)
            m_functions->glScissor(width - cw, 0, cw, height);
        else
            m_functions->glScissor(0, height - ch, width, ch);
    } else if (pass == 2) {
        m_program->setUniformValue(m_textureCurrentLocation, unitOf(incoming));
        // Taking width - cw instead of rounding again makes the parts meet exactly: at width 101
        // and progress 0.5, cw is 50 and both end at x = 51. In the vertical case the incoming
        // picture enters from row 0, the top row.
        if (m_isHorizontal)
            m_functions->glScissor(0, 0, width - cw, height);
        else
            m_functions->glScissor(0, 0, width, height - ch);
    } else {
        // Another pass number opens the whole canvas and leaves the sampler as it was.
        m_functions->glScissor(0, 0, width, height);
    }
}

void TransitionTypeWipe::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

} // namespace core::gl
