/*
 * Runs Shader against a real OpenGL context and checks compiling, linking, use, uniforms, release
 * and loading from files. The tests drive a step, often inside recordsLoggedBy, and compare its
 * result and its log records with the state OpenGL itself reports through the Context readers.
 * GlShaderTest gives a test a fresh context, and GlShaderUniformsTest adds a program that is
 * already compiled and in use, as setting uniforms needs. The case with a null function table
 * stands outside both fixtures, since it needs no context.
 */
#include "libcore/video/gl/shader.h"

#include "tests/libcore/video/gl/shader_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <string>
#include <vector>

// Context holds a QOffscreenSurface and a QOpenGLContext, and Qt needs a running QGuiApplication
// before either can be created.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::gl::Shader;
using shader_test::Context;
using test_support::LogRecord;
using test_support::recordsLoggedBy;

// Other tests cut and edit this text, so its shape matters. The syntax error case drops the last
// three characters, which must include main's closing brace, and the file test swaps "330 core"
// for the version placeholder. The link cases count on vz_texturePosition being a vec2.
char const vertexSource[] = "#version 330 core\n"
                            "in vec2 vz_position;\n"
                            "out vec2 vz_texturePosition;\n"
                            "void main() {\n"
                            "    vz_texturePosition = vz_position;\n"
                            "    gl_Position = vec4(vz_position, 0.0, 1.0);\n"
                            "}\n";

// Every uniform is used, so that none is optimised away.
char const fragmentSource[] = "#version 330 core\n"
                              "in vec2 vz_texturePosition;\n"
                              "out vec4 vz_color;\n"
                              "uniform sampler2D vz_first;\n"
                              "uniform sampler2D vz_second;\n"
                              "uniform float vz_one;\n"
                              "uniform vec2 vz_two;\n"
                              "uniform vec3 vz_three;\n"
                              "uniform vec4 vz_four;\n"
                              "void main() {\n"
                              "    vz_color = texture(vz_first, vz_texturePosition) + "
                              "texture(vz_second, vz_texturePosition) + vec4(vz_one) + vec4(vz_two, 0.0, 0.0) + "
                              "vec4(vz_three, 0.0) + vz_four;\n"
                              "}\n";

// Filters by module alone, not by level. An empty result therefore means that the gl module logged
// nothing at all, not even a warning, and a caller that cares about the level has to check it on
// the records returned.
std::vector<LogRecord> errorsOf(std::vector<LogRecord> const& records)
{
    std::vector<LogRecord> errors;
    for (LogRecord const& record : records) {
        if (record.module == "gl")
            errors.push_back(record);
    }
    return errors;
}

// The text must match in full. A record with the same text from another module does not count.
bool hasRecord(std::vector<LogRecord> const& records, std::string const& text)
{
    for (LogRecord const& record : records) {
        if (record.text == text && record.module == "gl")
            return true;
    }
    return false;
}

// For messages whose tail depends on the driver, such as info logs. The size check demands at
// least one character after the prefix, so a record with an empty info log does not pass.
bool hasRecordStarting(std::vector<LogRecord> const& records, std::string const& start)
{
    for (LogRecord const& record : records) {
        // rfind with position 0 can match only at the very beginning, which makes it a prefix test
        // that doesn't search the rest of the text.
        if (record.text.rfind(start, 0) == 0 && record.text.size() > start.size())
            return true;
    }
    return false;
}

class GlShaderTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so the bodies can use
    // gl.functions() without a null check. Context's constructor returns early when no context can
    // be created, which leaves the pointer null.
    void SetUp() override { ASSERT_NE(gl.functions(), nullptr) << "no OpenGL 3.3 core context"; }

    // Built anew for each test, so no program, current program or pending error carries over from
    // one test to the next.
    Context gl;
};

TEST_F(GlShaderTest, AWholeProgramCompilesLinksAndIsUsed)
{
    Shader shader(gl.functions(), vertexSource, fragmentSource);
    bool compiled = false;
    // The result leaves through a captured variable because recordsLoggedBy returns the records.
    // Starting compiled at the opposite of the expected value shows that the call really wrote it.
    std::vector<LogRecord> const records = recordsLoggedBy([&] { compiled = shader.compile(); });
    ASSERT_TRUE(compiled);
    EXPECT_TRUE(errorsOf(records).empty());
    // Kept in a local because programId() is 0 after release(), while the checks below still have
    // to ask OpenGL about the old name.
    GLuint const program = shader.programId();
    ASSERT_NE(program, 0u);
    EXPECT_TRUE(gl.gl()->glIsProgram(program));
    // Both stages are still attached after linking, which is also what lets the file test read
    // back the sources that were compiled.
    EXPECT_EQ(gl.attachedSources(program).size(), 2u);

    EXPECT_TRUE(shader.use());
    EXPECT_EQ(gl.currentProgram(), GLint(program));
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));

    // Released, the program and its shaders are gone, and the shader can no longer be used.
    EXPECT_TRUE(shader.release());
    // glDeleteProgram only marks a program that is current and leaves it alive until it is no
    // longer in use. That glIsProgram turns false here, with the current program back at 0, shows
    // that release() also takes the program out of use.
    EXPECT_EQ(shader.programId(), 0u);
    EXPECT_FALSE(gl.gl()->glIsProgram(program));
    EXPECT_EQ(gl.currentProgram(), 0);
    EXPECT_FALSE(shader.use());
    // Releasing a shader that holds no program counts as success, so release() can be called
    // twice.
    EXPECT_TRUE(shader.release());
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));

    // And it compiles again.
    EXPECT_TRUE(shader.compile());
    // The sources outlive release(), so the same object can build a new program.
    EXPECT_NE(shader.programId(), 0u);
}

// GLSL errors raise no OpenGL error: only the compile and link status tell them, and such a program must never
// be handed out.
TEST_F(GlShaderTest, AShaderThatDoesNotCompileOrLinkIsRefusedWithItsInfoLog)
{
    std::string const vertex = vertexSource;
    std::string const fragment = fragmentSource;
    struct Case
    {
        char const* what;
        std::string vertex;
        std::string fragment;
        char const* failure;
        char const* infoLog;
    };
    // The first two cases fail in one stage and name that stage. The last three compile stage by
    // stage and fail only at link: a vec2 output meets a vec3 input, a declared function has no
    // body, or there is no entry point. The cut vertex source loses its final newline, closing
    // brace and the newline before it, which leaves main open.
    Case const cases[] = {
        {"vertex syntax error", vertex.substr(0, vertex.size() - 3), fragment,
         "OpenglShaderProgram: Can't compile vertex shader!", "OpenglShaderProgram: vertex shader info log: "},
        {"fragment type error", vertex,
         std::string("#version 330 core\nout vec4 vz_color;\nvoid main() { vz_color = vec3(1.0); }\n"),
         "OpenglShaderProgram: Can't compile fragment shader!", "OpenglShaderProgram: fragment shader info log: "},
        {"stages disagree on a variable's type", vertex,
         std::string("#version 330 core\nin vec3 vz_texturePosition;\nout vec4 vz_color;\n"
                     "void main() { vz_color = vec4(vz_texturePosition, 1.0); }\n"),
         "OpenglShaderProgram: Can't link program!", "OpenglShaderProgram: program info log: "},
        {"a function declared and never defined", vertex,
         std::string("#version 330 core\nout vec4 vz_color;\nvec4 vz_undefined();\n"
                     "void main() { vz_color = vz_undefined(); }\n"),
         "OpenglShaderProgram: Can't link program!", "OpenglShaderProgram: program info log: "},
        {"no main", vertex, std::string("#version 330 core\nout vec4 vz_color;\n"),
         "OpenglShaderProgram: Can't link program!", "OpenglShaderProgram: program info log: "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Shader shader(gl.functions(), QString::fromStdString(c.vertex), QString::fromStdString(c.fragment));
        // Starts true so that only a compile() that ran and returned false can satisfy the check
        // below.
        bool compiled = true;
        std::vector<LogRecord> const records = recordsLoggedBy([&] { compiled = shader.compile(); });
        EXPECT_FALSE(compiled);
        // After a failure the shader must look as if it had never been compiled: no program name,
        // use() refused, and nothing made current in OpenGL.
        EXPECT_EQ(shader.programId(), 0u);
        EXPECT_FALSE(shader.use());
        EXPECT_EQ(gl.currentProgram(), 0);
        EXPECT_TRUE(hasRecord(records, c.failure));
        EXPECT_TRUE(hasRecordStarting(records, c.infoLog)) << "no info log";
        // errorsOf lets records of any level through, so this loop is what proves that the failure
        // and its info log are both logged as errors.
        for (LogRecord const& record : errorsOf(records))
            EXPECT_EQ(record.level, "ERROR") << record.text;
        EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
    }
}

// The two refusals differ. Without a program use() stops by itself, while with a stale name the
// call does reach OpenGL, which rejects it, and the shader has to notice.
TEST_F(GlShaderTest, UseReportsAProgramOpenGLRefuses)
{
    Shader shader(gl.functions(), vertexSource, fragmentSource);
    // Before compile() there is nothing to use, and nothing reaches OpenGL.
    EXPECT_FALSE(shader.use());
    EXPECT_EQ(gl.currentProgram(), 0);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));

    // The program has not been used yet, so the glDeleteProgram below removes it at once. Had it
    // been current, OpenGL would have kept it alive and the name would still be valid.
    ASSERT_TRUE(shader.compile());
    // Deleted behind the shader's back, the program name is no longer one OpenGL will use.
    gl.gl()->glDeleteProgram(shader.programId());
    bool used = true;
    std::vector<LogRecord> const records = recordsLoggedBy([&] { used = shader.use(); });
    EXPECT_FALSE(used);
    EXPECT_TRUE(hasRecord(records, "OpenglShaderProgram: Can't use program!"));
    EXPECT_EQ(gl.currentProgram(), 0);
    // Deleting a name OpenGL no longer knows raises an error, and release() reports that instead
    // of passing over it.
    std::vector<LogRecord> const released = recordsLoggedBy([&] { shader.release(); });
    EXPECT_TRUE(hasRecord(released, "OpenglShaderProgram: Can't delete program!"));
}

// OpenGL keeps an error until someone asks for it: one that an earlier, unrelated call left behind is not the
// shader's, and must not fail its compile, its use or its release.
TEST_F(GlShaderTest, AnErrorLeftByAnEarlierCallFailsNoStep)
{
    Shader shader(gl.functions(), vertexSource, fragmentSource);
    // glEnable refuses an enum it does not know, changes no state and leaves GL_INVALID_ENUM
    // pending, the code that the warning below has to name.
    auto const leaveAnError = [&] { gl.gl()->glEnable(GLenum(0x7FFF)); };
    // Picks the shader's own messages by their prefix, whatever their level. The warning about a
    // left-over error does not carry that prefix, so it is not taken for a failure of the shader.
    auto const failures = [](std::vector<LogRecord> const& records) {
        std::vector<std::string> texts;
        for (LogRecord const& record : records) {
            if (record.text.rfind("OpenglShaderProgram: ", 0) == 0)
                texts.push_back(record.text);
        }
        return texts;
    };

    leaveAnError();
    bool compiled = false;
    std::vector<LogRecord> records = recordsLoggedBy([&] { compiled = shader.compile(); });
    EXPECT_TRUE(compiled);
    EXPECT_EQ(failures(records), std::vector<std::string>());
    // Still told, as a warning: something before the shader left it.
    EXPECT_TRUE(hasRecord(records, "Error code left by an earlier call: " + std::to_string(GL_INVALID_ENUM)));
    // gl.error() reads and clears the pending error. NO_ERROR here means that compile() consumed
    // the planted error and added none of its own, and the next step starts from a clean flag.
    GLuint const program = shader.programId();
    ASSERT_NE(program, 0u);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR)) << "the compile left an error behind";

    // Planted again because compile() has used up the first one. Each step must cope with a stale
    // error by itself.
    leaveAnError();
    bool used = false;
    records = recordsLoggedBy([&] { used = shader.use(); });
    EXPECT_TRUE(used);
    EXPECT_EQ(failures(records), std::vector<std::string>());
    EXPECT_EQ(gl.currentProgram(), GLint(program));

    leaveAnError();
    records = recordsLoggedBy([&] { EXPECT_TRUE(shader.release()); });
    EXPECT_EQ(failures(records), std::vector<std::string>());
    EXPECT_FALSE(gl.gl()->glIsProgram(program));
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
}

// A plain TEST without a fixture, since a null function table has to be refused before anything
// reaches OpenGL.
TEST(GlShaderWithoutTable, EveryStepFailsWithTheContextText)
{
    Shader shader(nullptr, vertexSource, fragmentSource);
    bool compiled = true;
    bool released = true;
    bool used = true;
    std::vector<LogRecord> const records = recordsLoggedBy([&] {
        compiled = shader.compile();
        // Unlike releasing an empty shader that has a table, which succeeds, release() fails here.
        released = shader.release();
        used = shader.use();
    });
    EXPECT_FALSE(compiled);
    EXPECT_FALSE(released);
    EXPECT_FALSE(used);
    EXPECT_EQ(shader.programId(), 0u);
    // Three calls give two records, so one of them fails without a word. The count covers records
    // of every module.
    ASSERT_EQ(records.size(), 2u);
    for (LogRecord const& record : records) {
        EXPECT_EQ(record.text, "OpenglShaderProgram: Can't obtain OpenGL context!");
        EXPECT_EQ(record.level, "ERROR");
        EXPECT_EQ(record.module, "gl");
    }
}

TEST_F(GlShaderTest, TheVersionPlaceholderBecomesTheContextsGlslVersion)
{
    // Context's constructor makes the new ES context current, so the desktop one has to be made
    // current again below. Both share the registry, which is torn down only when the last of them
    // goes.
    Context es(true);
    ASSERT_NE(es.functions(), nullptr) << "no OpenGL ES 3.0 context";
    ASSERT_EQ(es.functions()->version(), 3);
    ASSERT_TRUE(gl.context()->makeCurrent(gl.context()->surface()));
    // The desktop 3.3 context reports 4 and the ES 3.0 one reports 3, so version() can't be read
    // as the plain major version of the context.
    ASSERT_EQ(gl.functions()->version(), 4);

    struct Case
    {
        char const* text;
        core::gl::Functions* functions;
        char const* expected;
    };
    // The replacement text ends in a space of its own, which is why a space precedes the line
    // break and why two placeholders one space apart end up two spaces apart. Every occurrence is
    // replaced, the match is case sensitive, and a version already written out stays as it is,
    // even for the ES context.
    Case const cases[] = {
        {"#version __VERSION__\nvoid main() {}\n", gl.functions(), "#version 330 core \nvoid main() {}\n"},
        {"#version __VERSION__\nvoid main() {}\n", es.functions(), "#version 300 es \nvoid main() {}\n"},
        {"#version 330 core\nvoid main() {}\n", gl.functions(), "#version 330 core\nvoid main() {}\n"},
        {"#version 330 core\nvoid main() {}\n", es.functions(), "#version 330 core\nvoid main() {}\n"},
        {"__VERSION__ __VERSION__", gl.functions(), "330 core  330 core "},
        {"#version __version__", gl.functions(), "#version __version__"},
        {"", es.functions(), ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        Shader::correctShaderVersionIfNeed(c.functions, text);
        EXPECT_EQ(text.toStdString(), c.expected);
    }
}

TEST_F(GlShaderTest, FilesLoadWithTheirVersionFixedAndCompile)
{
    test_support::TempFolder folder;
    QString const vertexPath = QString::fromStdString(folder.str()) + "/a.vsh";
    QString const fragmentPath = QString::fromStdString(folder.str()) + "/a.fsh";
    QString const missingPath = QString::fromStdString(folder.str()) + "/missing.fsh";
    // The QFile closes when the lambda returns, which flushes the text to disk before a shader
    // reads it. The ASSERT leaves only the lambda, not the test.
    auto write = [](QString const& path, QByteArray const& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(vertexPath, QByteArray(vertexSource).replace("330 core", "__VERSION__"));
    write(fragmentPath, QByteArray(fragmentSource).replace("330 core", "__VERSION__"));

    std::unique_ptr<Shader> shader = Shader::loadShaderFromFile(gl.functions(), vertexPath, fragmentPath);
    ASSERT_NE(shader, nullptr);
    // Loading makes no program: the caller compiles.
    EXPECT_EQ(shader->programId(), 0u);
    ASSERT_TRUE(shader->compile());
    // Read back from OpenGL, so the check covers what was really compiled. The space before the
    // line break comes from the replaced placeholder, since the original source has none there.
    std::vector<std::string> const sources = gl.attachedSources(shader->programId());
    ASSERT_EQ(sources.size(), 2u);
    for (std::string const& source : sources)
        EXPECT_EQ(source.rfind("#version 330 core \n", 0), 0u) << source;

    // A text is replaced only by a file that could be read.
    QString text = "kept";
    EXPECT_FALSE(Shader::loadShaderText(missingPath, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(Shader::loadShaderText(vertexPath, text));
    // loadShaderText returns the file as written, with the placeholder still in it.
    EXPECT_EQ(text.toLatin1(), QByteArray(vertexSource).replace("330 core", "__VERSION__"));

    // One record names both paths, whichever is missing.
    struct Case
    {
        QString vertex;
        QString fragment;
    };
    Case const cases[] = {{missingPath, fragmentPath}, {vertexPath, missingPath}, {missingPath, missingPath}};
    for (Case const& c : cases) {
        SCOPED_TRACE((c.vertex + " " + c.fragment).toStdString());
        std::unique_ptr<Shader> loaded;
        std::vector<LogRecord> const records =
            recordsLoggedBy([&] { loaded = Shader::loadShaderFromFile(gl.functions(), c.vertex, c.fragment); });
        EXPECT_EQ(loaded, nullptr);
        // Exactly one record is expected even when both files are missing, and the vertex path
        // comes first in it.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, ("OpenglShaderProgram: Input vertex or fragment shader file path is not exist. " +
                                    c.vertex + " " + c.fragment)
                                       .toStdString());
        EXPECT_EQ(records[0].level, "ERROR");
    }
}

// OpenGL sets a uniform on the program that is current, so this fixture leaves the program in use
// before a test body starts.
class GlShaderUniformsTest : public GlShaderTest
{
protected:
    void SetUp() override
    {
        GlShaderTest::SetUp();
        ASSERT_TRUE(shader.compile());
        ASSERT_TRUE(shader.use());
        program = shader.programId();
    }

    // Declared in the derived fixture, the shader is built after the base's context and destroyed
    // before it, so the context outlives the program.
    Shader shader{gl.functions(), vertexSource, fragmentSource};
    GLuint program = 0;
};

TEST_F(GlShaderUniformsTest, VectorsOfOneToFourComponentsAreSet)
{
    struct Case
    {
        char const* name;
        std::vector<float> values;
    };
    // These values have exact binary forms and none is zero. They can be compared with == after
    // the trip through OpenGL, and they can't be mistaken for the zeros a uniform holds after
    // linking.
    Case const cases[] = {
        {"vz_one", {0.5f}},
        {"vz_two", {0.25f, -1.5f}},
        {"vz_three", {1.0f, 2.0f, 3.0f}},
        {"vz_four", {-4.0f, 0.125f, 8.0f, 16.0f}},
    };
    for (Case const& c : cases)
        shader.registerUniformAndVec(c.name, c.values);
    // A uniform the program does not have is passed over silently.
    shader.registerUniformAndVec("vz_absent", {1.0f});
    // Collects what reaches the Qt message handler, which is where the warning about a wrong
    // vector size arrives. The log capture covers the other channel, so both have to stay empty.
    shader_test::QtMessages messages;
    std::vector<LogRecord> const records = recordsLoggedBy([&] { shader.bindUniformVector(); });
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gl.uniformFloats(program, c.name, int(c.values.size())), c.values);
    }

    // A registration replaces the earlier one; an unregistered vector is no longer set.
    shader.registerUniformAndVec("vz_one", {0.75f});
    // Replaces {0.25, -1.5} in the registration only. Nothing reaches the program until
    // bindUniformVector(), and by then vz_two is unregistered, so the program keeps the earlier
    // pair.
    shader.registerUniformAndVec("vz_two", {9.0f, 9.0f});
    shader.unregisterUniform("vz_two");
    shader.bindUniformVector();
    EXPECT_EQ(gl.uniformFloats(program, "vz_one", 1), std::vector<float>{0.75f});
    EXPECT_EQ(gl.uniformFloats(program, "vz_two", 2), (std::vector<float>{0.25f, -1.5f}));
}

TEST_F(GlShaderUniformsTest, AVectorOfABadSizeIsWarnedAboutAndSetsNothing)
{
    struct Case
    {
        std::vector<float> values;
        char const* warning;
    };
    // The sizes just outside the accepted range on either side: 0 and 5 components.
    Case const cases[] = {
        {{}, "Incorrect size of binding vector. uniform name: vz_four incorrect size: 0 required size: [1 - 4]"},
        {{1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
         "Incorrect size of binding vector. uniform name: vz_four incorrect size: 5 required size: [1 - 4]"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.warning);
        // The same name is registered in both rounds, so the second vector replaces the first and
        // each round gives exactly one warning.
        shader.registerUniformAndVec("vz_four", c.values);
        shader_test::QtMessages messages;
        shader.bindUniformVector();
        EXPECT_EQ(messages.messages(), std::vector<std::string>{c.warning});
        // A uniform is zero after linking, so four zeros show that no part of the vector was
        // written, not even its first four components.
        EXPECT_EQ(gl.uniformFloats(program, "vz_four", 4), std::vector<float>(4, 0.0f));
        EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GlShaderUniformsTest, SamplersGetTheUnitOfTheirRegisteredTexture)
{
    // The location is looked up at registration, so an unknown sampler is reported here. An
    // unknown vector uniform, in contrast, stays silent.
    std::vector<LogRecord> const records = recordsLoggedBy([&] {
        shader.registerUniformAndTextureId("vz_first", 11);
        shader.registerUniformAndTextureId("vz_second", 12);
        shader.registerUniformAndTextureId("vz_absent", 13);
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "OpenglShaderProgram: Uniform location not found. vz_absent");
    EXPECT_EQ(records[0].level, "ERROR");
    EXPECT_EQ(records[0].module, "gl");

    // The first argument is the registered texture id and the second the unit: the sampler
    // registered with 11 now reads unit 3. No texture has to exist for this, because a sampler
    // uniform stores only a unit number.
    shader.bindTextureUnit(11, 3);
    shader.bindTextureUnit(12, 5);
    EXPECT_EQ(gl.uniformInt(program, "vz_first"), 3);
    EXPECT_EQ(gl.uniformInt(program, "vz_second"), 5);

    // A texture never registered, or whose uniform was not found, sets nothing.
    shader.bindTextureUnit(99, 7);
    shader.bindTextureUnit(13, 7);
    EXPECT_EQ(gl.uniformInt(program, "vz_first"), 3);
    EXPECT_EQ(gl.uniformInt(program, "vz_second"), 5);

    // Unregistered, a sampler no longer follows its texture; the other one still does.
    shader.unregisterUniform("vz_first");
    // vz_first keeps 3 instead of moving to 6, since unregistering does not reset the value
    // already in the program.
    shader.bindTextureUnit(11, 6);
    shader.bindTextureUnit(12, 2);
    EXPECT_EQ(gl.uniformInt(program, "vz_first"), 3);
    EXPECT_EQ(gl.uniformInt(program, "vz_second"), 2);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
}

} // namespace
