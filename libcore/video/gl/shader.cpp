/*
 * Builds an OpenGL program from vertex and fragment source and feeds its uniforms. Sources come in
 * directly or from files, where a version placeholder is filled in for desktop or ES; compile()
 * then makes the shaders and links them, and release() undoes whatever part of that exists.
 * Uniforms are registered by name, samplers through a texture id and vectors as plain values. For
 * a draw, use() comes first, then the bind methods, because OpenGL sets uniforms on the program in
 * use.
 */
#include "libcore/video/gl/shader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/utils.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTextStream>
#include <QtDebug>

namespace core::gl {

namespace {

QString const shaderLogPrefix = QStringLiteral("OpenglShaderProgram: ");

void logShaderError(QString const& text)
{
    VZ_LOG(P7::Error, logName()) << shaderLogPrefix << text;
}

// The status and info-log queries are not part of the back-end's table; the current context's own functions
// answer them on the desktop and the ES path alike.
QOpenGLFunctions* statusFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

// Reads the log in two steps, length first and then text; a length of 0 means there is no log.
QString shaderInfoLog(QOpenGLFunctions* f, GLuint shader)
{
    GLint length = 0;
    f->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return QString();
    QByteArray text(length, '\0');
    GLsizei written = 0;
    f->glGetShaderInfoLog(shader, length, &written, text.data());
    // The queried length counts the terminating zero and written does not: for the log "abc" they
    // are 4 and 3, so the zero stays out of the string.
    return QString::fromLatin1(text.constData(), written).trimmed();
}

QString programInfoLog(QOpenGLFunctions* f, GLuint program)
{
    GLint length = 0;
    f->glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return QString();
    QByteArray text(length, '\0');
    GLsizei written = 0;
    f->glGetProgramInfoLog(program, length, &written, text.data());
    return QString::fromLatin1(text.constData(), written).trimmed();
}

// Whether the shader compiled, or the program linked, with the info log of a failure. A GLSL error raises no
// OpenGL error, so the status has to be read: a shader that did not compile would otherwise be linked and drawn
// with.
bool shaderCompiled(GLuint shader, QString& log)
{
    QOpenGLFunctions* f = statusFunctions();
    if (!f) {
        log = QStringLiteral("no current OpenGL context");
        return false;
    }
    GLint status = GL_FALSE;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    log = shaderInfoLog(f, shader);
    return false;
}

// Works as shaderCompiled does, with the program's link status and log. Without a current context
// it reports failure, as the result cannot be known.
bool programLinked(GLuint program, QString& log)
{
    QOpenGLFunctions* f = statusFunctions();
    if (!f) {
        log = QStringLiteral("no current OpenGL context");
        return false;
    }
    GLint status = GL_FALSE;
    f->glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    log = programInfoLog(f, program);
    return false;
}

} // namespace

// Holds the sources, the OpenGL ids and the uniform registrations. An id of 0 means that the
// object does not exist, which release() and use() rely on.
struct Shader::Impl
{
    Functions* functions = nullptr;
    QString vertexSource;
    QString fragmentSource;
    // Uniform name to texture id; lets unregisterUniform find the location entry, which is keyed
    // by the texture.
    QHash<QString, unsigned> samplerTextures;
    // Texture id to uniform location, looked up at registration so that binding a texture unit
    // needs no query by name.
    QHash<unsigned, int> samplerLocations;
    // Uniform name to values; their locations are looked up at each bindUniformVector.
    QHash<QString, std::vector<float>> vectors;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint program = 0;

    // Makes shader from the source; false after logging the step that failed.
    bool buildShader(GLenum type, QString const& source, QString const& kind, GLuint& shader);
};

// The id is written straight into the caller's field, so after a failure the half-made shader is
// still known and compile() deletes it through release().
bool Shader::Impl::buildShader(GLenum type, QString const& source, QString const& kind, GLuint& shader)
{
    shader = functions->glCreateShader(type);
    if (checkError(functions) || shader == 0) {
        logShaderError(QStringLiteral("Can't create %1 shader!").arg(kind));
        return false;
    }
    QByteArray const text = source.toLatin1();
    char const* texts[] = {text.constData()};
    // The length is passed explicitly, so OpenGL does not search for a terminating zero.
    GLint const lengths[] = {GLint(text.size())};
    functions->glShaderSource(shader, 1, texts, lengths);
    if (checkError(functions)) {
        logShaderError(QStringLiteral("Can't load source to %1 shader!").arg(kind));
        return false;
    }
    functions->glCompileShader(shader);
    if (checkError(functions)) {
        logShaderError(QStringLiteral("Can't compile %1 shader!").arg(kind));
        return false;
    }
    QString log;
    // Checked apart from checkError above, which sees wrong calls but not mistakes in the GLSL
    // text.
    if (!shaderCompiled(shader, log)) {
        logShaderError(QStringLiteral("Can't compile %1 shader!").arg(kind));
        logShaderError(QStringLiteral("%1 shader info log: %2").arg(kind, log.simplified()));
        return false;
    }
    return true;
}

// Stores the sources and makes no OpenGL call; there is no program until compile() succeeds.
Shader::Shader(Functions* functions, QString const& vertexSource, QString const& fragmentSource) : d(new Impl)
{
    d->functions = functions;
    d->vertexSource = vertexSource;
    d->fragmentSource = fragmentSource;
}

// Without a table release() would just log an error, so it is skipped. Otherwise the deletion
// needs a current context in which the ids are valid.
Shader::~Shader()
{
    if (d->functions)
        release();
}

// The returned shader is loaded but not compiled, so the caller still has to call compile(). A
// missing or unreadable file gives null and a log entry.
std::unique_ptr<Shader> Shader::loadShaderFromFile(Functions* functions, QString const& vertexPath,
                                                   QString const& fragmentPath)
{
    if (!QFile::exists(vertexPath) || !QFile::exists(fragmentPath)) {
        logShaderError(QStringLiteral("Input vertex or fragment shader file path is not exist. ") + vertexPath +
                       QStringLiteral(" ") + fragmentPath);
        return nullptr;
    }
    QString vertexText;
    if (!loadShaderText(vertexPath, vertexText)) {
        logShaderError(QStringLiteral("Can not load vertex shader from file. ") + vertexPath);
        return nullptr;
    }
    correctShaderVersionIfNeed(functions, vertexText);
    QString fragmentText;
    if (!loadShaderText(fragmentPath, fragmentText)) {
        logShaderError(QStringLiteral("Can not load fragment shader from file. ") + fragmentPath);
        return nullptr;
    }
    correctShaderVersionIfNeed(functions, fragmentText);
    return std::make_unique<Shader>(functions, vertexText, fragmentText);
}

bool Shader::loadShaderText(QString const& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    text = stream.readAll();
    return true;
}

void Shader::correctShaderVersionIfNeed(Functions* functions, QString& text)
{
    // Version 3 selects the ES text; another version, or no table, selects the desktop one.
    // "#version __VERSION__" thus becomes "#version 300 es " or "#version 330 core ".
    bool const es = functions && functions->version() == 3;
    text.replace(QStringLiteral("__VERSION__"), es ? QStringLiteral("300 es ") : QStringLiteral("330 core "),
                 Qt::CaseSensitive);
}

bool Shader::compile()
{
    if (!d->functions) {
        logShaderError(QStringLiteral("Can't obtain OpenGL context!"));
        return false;
    }
    // Whatever an earlier caller left pending is not this program's failure.
    clearErrors(d->functions);
    // Drops the result of an earlier compile(), so that calling it again does not leak the old
    // program and shaders.
    release();
    Functions* f = d->functions;
    // The || stops at the first failure: after a bad vertex shader the fragment shader is not
    // attempted, and release() skips its id of 0.
    if (!d->buildShader(GL_VERTEX_SHADER, d->vertexSource, QStringLiteral("vertex"), d->vertexShader) ||
        !d->buildShader(GL_FRAGMENT_SHADER, d->fragmentSource, QStringLiteral("fragment"), d->fragmentShader)) {
        release();
        return false;
    }
    d->program = f->glCreateProgram();
    if (checkError(f) || d->program == 0) {
        logShaderError(QStringLiteral("Can't create program!"));
        release();
        return false;
    }
    f->glAttachShader(d->program, d->vertexShader);
    f->glAttachShader(d->program, d->fragmentShader);
    f->glLinkProgram(d->program);
    // The link status is read only if no call raised an error. After such an error log stays
    // empty, and the general message stands alone.
    bool failed = checkError(f);
    QString log;
    if (!failed && !programLinked(d->program, log)) {
        failed = true;
        log = QStringLiteral("program info log: ") + log.simplified();
    }
    if (failed) {
        logShaderError(QStringLiteral("Can't link program!"));
        if (!log.isEmpty())
            logShaderError(log);
        release();
        return false;
    }
    return true;
}

// Deletes what exists and sets the ids to 0, so a repeated call does nothing harmful. A failed
// deletion is logged but the id is still dropped and the result is still true; false means there
// is no function table.
bool Shader::release()
{
    if (!d->functions) {
        logShaderError(QStringLiteral("Can't obtain OpenGL context!"));
        return false;
    }
    Functions* f = d->functions;
    // Errors left by earlier calls would otherwise be reported below as failed deletions.
    clearErrors(f);
    if (d->program != 0) {
        // OpenGL puts off deleting a program that is in use, so none is left in use here. This
        // also ends the use of another shader's program, which must call use() again before
        // drawing.
        f->glUseProgram(0);
        // Detaching a shader that was never made would leave an error for the check below to report.
        if (d->vertexShader != 0)
            f->glDetachShader(d->program, d->vertexShader);
        if (d->fragmentShader != 0)
            f->glDetachShader(d->program, d->fragmentShader);
        f->glDeleteProgram(d->program);
        if (checkError(f))
            logShaderError(QStringLiteral("Can't delete program!"));
        d->program = 0;
    }
    // Comes after the detaching, since a shader still attached to a program is only marked for
    // deletion. It also runs without a program, to clean up after a build that failed halfway.
    if (d->vertexShader != 0) {
        f->glDeleteShader(d->vertexShader);
        if (checkError(f))
            logShaderError(QStringLiteral("Can't delete vertex shader!"));
        d->vertexShader = 0;
    }
    if (d->fragmentShader != 0) {
        f->glDeleteShader(d->fragmentShader);
        if (checkError(f))
            logShaderError(QStringLiteral("Can't delete fragment shader!"));
        d->fragmentShader = 0;
    }
    return true;
}

bool Shader::use()
{
    if (!d->functions || d->program == 0)
        return false;
    // Without this an older error would make checkError below report a good program as refused.
    clearErrors(d->functions);
    d->functions->glUseProgram(d->program);
    // A program OpenGL refuses is not in use: saying otherwise would have the caller draw with whatever was.
    if (checkError(d->functions)) {
        logShaderError(QStringLiteral("Can't use program!"));
        return false;
    }
    return true;
}

unsigned Shader::programId() const
{
    return d->program;
}

// Belongs after a successful compile(), because the location is looked up right away. Registering
// a name again replaces its texture id.
void Shader::registerUniformAndTextureId(QString const& name, unsigned textureId)
{
    d->samplerTextures[name] = textureId;
    // Without a program there is no location to find, and asking for one would leave an OpenGL error behind.
    GLint const location = d->functions && d->program != 0
                               ? d->functions->glGetUniformLocation(d->program, name.toLatin1().constData())
                               : -1;
    // OpenGL answers -1 for a name the program does not have, including a uniform the linker
    // removed as unused. That is logged, and bindTextureUnit then finds no location from this
    // call.
    if (location >= 0)
        d->samplerLocations[textureId] = location;
    else
        logShaderError(QStringLiteral("Uniform location not found. ") + name);
}

void Shader::registerUniformAndVec(QString const& name, std::vector<float> const& values)
{
    d->vectors[name] = values;
}

void Shader::unregisterUniform(QString const& name)
{
    auto const sampler = d->samplerTextures.find(name);
    if (sampler != d->samplerTextures.end()) {
        // The location goes first, because its key is read from the iterator that the erase
        // invalidates.
        d->samplerLocations.remove(sampler.value());
        d->samplerTextures.erase(sampler);
    }
    d->vectors.remove(name);
}

// Points the sampler registered for this texture at a texture unit; binding the texture to that
// unit is left to the caller. With texture 7 registered at location 2, unit 1 gives glUniform1i(2,
// 1). A texture without a known location is ignored.
void Shader::bindTextureUnit(unsigned textureId, unsigned unit)
{
    auto const location = d->samplerLocations.constFind(textureId);
    if (location == d->samplerLocations.constEnd() || !d->functions)
        return;
    d->functions->glUniform1i(location.value(), GLint(unit));
}

// Sends the registered vectors to the program, which use() must have made current, since glUniform
// calls act on the program in use.
void Shader::bindUniformVector()
{
    if (!d->functions || d->program == 0)
        return;
    Functions* f = d->functions;
    for (auto it = d->vectors.constBegin(); it != d->vectors.constEnd(); ++it) {
        GLint const location = f->glGetUniformLocation(d->program, it.key().toLatin1().constData());
        // A name unknown to the program is skipped silently here, and the remaining vectors are
        // still sent.
        if (location < 0)
            continue;
        std::vector<float> const& v = it.value();
        // The number of values selects the call: three floats go to glUniform3f and so suit a
        // vec3. The size must match the type declared in the shader, or OpenGL raises an error.
        switch (v.size()) {
        case 1:
            f->glUniform1f(location, v[0]);
            break;
        case 2:
            f->glUniform2f(location, v[0], v[1]);
            break;
        case 3:
            f->glUniform3f(location, v[0], v[1], v[2]);
            break;
        case 4:
            f->glUniform4f(location, v[0], v[1], v[2], v[3]);
            break;
        // An empty vector or one of five or more values ends here: the uniform keeps its previous
        // value and the loop goes on.
        default:
            qWarning("%s", qPrintable(QStringLiteral("Incorrect size of binding vector. uniform name: %1 incorrect "
                                                     "size: %2 required size: [1 - 4]")
                                          .arg(it.key())
                                          .arg(v.size())));
            break;
        }
    }
}

} // namespace core::gl
