/*
 * Checks how single uniforms and uniform blocks find their place in a linked program and how block
 * data reaches its GL buffer. The program tests link one small shader pair, resolve an object
 * against it and then ask GL itself for bindings, sizes and buffer contents. For a block the order
 * matters: resolveLocation() sets the binding, offsets and buffer size, setDataToIndex() marks a
 * member, and uploadData() sends the marked ones. beforePaint() and afterPaint() bind and unbind
 * the buffer around a draw.
 */
#include "libcore/video/gl/uniform.h"

#include "tests/libcore/video/gl/shader_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QOpenGLShaderProgram>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::gl::IUniform;
using core::gl::Uniform;
using core::gl::UniformBufferObject;
using shader_test::Context;

char const blockVertexSource[] = "#version 330 core\n"
                                 "in vec2 vz_position;\n"
                                 "void main() { gl_Position = vec4(vz_position, 0.0, 1.0); }\n";

// std140 puts the members at 0, 32 and 64; a single float between them would move the next vec4 array on to a
// 16-byte boundary, which is why the offsets are read from the linker rather than computed.
char const blockFragmentSource[] = "#version 330 core\n"
                                   "layout(std140) uniform vz_block {\n"
                                   "    vec4 vz_first[2];\n"
                                   "    vec4 vz_second[2];\n"
                                   "    vec4 vz_third;\n"
                                   "};\n"
                                   "uniform float vz_scalar;\n"
                                   "uniform sampler2D vz_sampler;\n"
                                   "out vec4 vz_color;\n"
                                   "void main() {\n"
                                   "    vz_color = vz_first[0] + vz_first[1] + vz_second[0] + vz_second[1] + vz_third"
                                   " + vec4(vz_scalar) + texture(vz_sampler, vec2(0.5));\n"
                                   "}\n";

TEST(GlUniform, TakesItsValueAndIntegerPartAndResolvesOnlyExisting)
{
    struct Case
    {
        IUniform::Type type;
        float value;
        int intValue;
    };
    // The integer part is cut towards zero, not rounded down: 2.7 gives 2 and -2.7 gives -2, not
    // -3. It is filled for every type, so a float of 0.5 carries 0.
    Case const cases[] = {
        {IUniform::Int, 2.7f, 2}, {IUniform::Int, -2.7f, -2}, {IUniform::Float, 0.5f, 0}, {IUniform::Sampler, 3.0f, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        Uniform uniform("vz_scalar", c.type, c.value);
        EXPECT_EQ(uniform.name, "vz_scalar");
        EXPECT_EQ(uniform.type, c.type);
        EXPECT_EQ(uniform.value, c.value);
        EXPECT_EQ(uniform.intValue, c.intValue);
        // Until it is resolved the location is -1, the value GL also gives for a uniform that it
        // does not find.
        EXPECT_EQ(uniform.location, -1);
        EXPECT_EQ(uniform.texture, nullptr);
        EXPECT_TRUE(uniform.isScalar());
        EXPECT_TRUE(uniform.isEnabled());
    }
}

class GlUniformProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp() keeps the test body from running, so the tests can use the context and
        // the program without checking them again.
        ASSERT_NE(gl.functions(), nullptr) << "no OpenGL 3.3 core context";
        program = std::make_unique<QOpenGLShaderProgram>();
        ASSERT_TRUE(program->addShaderFromSourceCode(QOpenGLShader::Vertex, blockVertexSource));
        ASSERT_TRUE(program->addShaderFromSourceCode(QOpenGLShader::Fragment, blockFragmentSource));
        ASSERT_TRUE(program->link()) << program->log().toStdString();
    }
    // Frees the program while the context still exists.
    void TearDown() override { program.reset(); }

    // The buffer the object binds for a draw.
    GLuint boundBuffer(GLuint bindingPoint)
    {
        // A failed query writes nothing, so the -1 stays and becomes a huge buffer number. It
        // cannot be taken for 0, which means that nothing is bound.
        GLint buffer = -1;
        gl.core()->glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, bindingPoint, &buffer);
        return GLuint(buffer);
    }

    // Declared before the program, so it is also destroyed after it; the program needs its context
    // to free its GL objects.
    Context gl;
    std::unique_ptr<QOpenGLShaderProgram> program;
};

TEST_F(GlUniformProgramTest, AScalarUniformFindsItsLocation)
{
    struct Case
    {
        char const* name;
        bool found;
    };
    // vz_third exists but is a member of the block, and GL gives block members no location of
    // their own. vz_sampler is found although the object is made as a Float: the lookup goes by
    // name alone.
    Case const cases[] = {{"vz_scalar", true}, {"vz_sampler", true}, {"vz_absent", false}, {"vz_third", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Uniform uniform(c.name, IUniform::Float, 0.0f);
        EXPECT_EQ(uniform.resolveLocation(program.get()), c.found);
        EXPECT_EQ(uniform.location, c.found ? program->uniformLocation(c.name) : -1);
    }
}

TEST_F(GlUniformProgramTest, ABlockIsBoundSizedAndLaidOutAsTheLinkerSays)
{
    // The last argument is the binding point. GL must report the same 3 for the linked program
    // below, and the buffer must turn up there for the draw.
    UniformBufferObject block("vz_block", {"vz_first", "vz_second", "vz_third"}, 3);
    EXPECT_EQ(block.type, IUniform::UniformBuffer);
    EXPECT_EQ(block.location, -1);
    EXPECT_FALSE(block.isScalar());
    EXPECT_TRUE(block.isEnabled());

    ASSERT_TRUE(block.resolveLocation(program.get()));
    GLuint const programId = program->programId();
    GLuint const index = gl.core()->glGetUniformBlockIndex(programId, "vz_block");
    // For a block the location field holds the block index, not a uniform location.
    EXPECT_EQ(block.location, GLint(index));
    GLint binding = -1;
    GLint size = 0;
    gl.core()->glGetActiveUniformBlockiv(programId, index, GL_UNIFORM_BLOCK_BINDING, &binding);
    gl.core()->glGetActiveUniformBlockiv(programId, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(binding, 3);
    // A vec4 takes 16 bytes, so each array of two takes 32: the second starts at 32 and the third
    // member at 64, which ends the block at 80 bytes.
    EXPECT_EQ(block.memberOffsets, (std::vector<GLint>{0, 32, 64}));
    ASSERT_EQ(block.memberIndices.size(), 3u);
    for (GLuint memberIndex : block.memberIndices)
        EXPECT_NE(memberIndex, GL_INVALID_INDEX);

    // Bound for the draw, and unbound after it; the buffer is sized for the whole block.
    block.beforePaint();
    GLuint const buffer = boundBuffer(3);
    ASSERT_NE(buffer, 0u);
    EXPECT_TRUE(gl.core()->glIsBuffer(buffer));
    GLint bufferSize = 0;
    gl.core()->glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    gl.core()->glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    // Clears only the general binding used for the size query. The buffer stays at binding point 3
    // until afterPaint() removes it.
    gl.core()->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    EXPECT_EQ(bufferSize, size);
    block.afterPaint();
    EXPECT_EQ(boundBuffer(3), 0u);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
}

TEST_F(GlUniformProgramTest, OnlyMembersMarkedSinceTheirLastUploadGoUp)
{
    UniformBufferObject block("vz_block", {"vz_first", "vz_second", "vz_third"}, 1);
    ASSERT_TRUE(block.resolveLocation(program.get()));
    // Bound only to learn the buffer's name; the uploads below take place with it unbound again.
    block.beforePaint();
    GLuint const buffer = boundBuffer(1);
    block.afterPaint();

    // The object keeps the pointers, so changing these arrays changes what an upload sends.
    std::vector<float> first(8, 1.0f);
    std::vector<float> second(8, 2.0f);
    std::vector<float> third(4, 3.0f);
    // Sizes are in bytes: 8 floats are 32 bytes and 4 floats are 16. The same holds for the offset
    // given to bufferFloats(), but its last argument counts floats.
    block.setDataToIndex(0, first.data(), 32);
    block.setDataToIndex(1, second.data(), 32);
    block.setDataToIndex(2, third.data(), 16);
    block.uploadData();
    EXPECT_EQ(gl.bufferFloats(buffer, 0, 8), first);
    EXPECT_EQ(gl.bufferFloats(buffer, 32, 8), second);
    EXPECT_EQ(gl.bufferFloats(buffer, 64, 4), third);

    std::vector<float> const firstUploaded = first;
    std::vector<float> const thirdUploaded = third;
    // assign() with the same number of elements does not reallocate, so the pointers held by the
    // block stay valid. A longer array here would leave them dangling.
    first.assign(8, 10.0f);
    second.assign(8, 20.0f);
    third.assign(4, 30.0f);
    // Nothing marked: nothing goes up.
    block.uploadData();
    EXPECT_EQ(gl.bufferFloats(buffer, 32, 8), std::vector<float>(8, 2.0f));
    // Member 1 marked: member 1 alone goes up.
    block.setDataToIndex(1, second.data(), 32);
    block.uploadData();
    // The first array already holds 10 but was not marked, so the buffer must still hold the 1
    // sent before.
    EXPECT_EQ(gl.bufferFloats(buffer, 0, 8), firstUploaded);
    EXPECT_EQ(gl.bufferFloats(buffer, 32, 8), second);
    EXPECT_EQ(gl.bufferFloats(buffer, 64, 4), thirdUploaded);
    // All marked: all go up.
    block.allDataChanged();
    // No pointers are given again: marking alone makes the block read the arrays it already knows,
    // now with 10, 20 and 30.
    block.uploadData();
    EXPECT_EQ(gl.bufferFloats(buffer, 0, 8), first);
    EXPECT_EQ(gl.bufferFloats(buffer, 64, 4), third);

    // A rebuilt program re-specifies the buffer, losing its contents; marking everything brings them back.
    ASSERT_TRUE(block.resolveLocation(program.get()));
    block.allDataChanged();
    block.uploadData();
    // Reads through the buffer name taken before the second resolve, so the block must have kept
    // its buffer object and only given it new storage.
    EXPECT_EQ(gl.bufferFloats(buffer, 0, 8), first);
    EXPECT_EQ(gl.bufferFloats(buffer, 32, 8), second);
    EXPECT_EQ(gl.bufferFloats(buffer, 64, 4), third);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
}

TEST_F(GlUniformProgramTest, ABlockOrMemberTheProgramLacksChangesNothingElse)
{
    // No such block: false, and the location stays what it was.
    UniformBufferObject absent("vz_absent", {"vz_first"}, 2);
    // Any value other than -1 will do; it shows that a failed lookup does not reset the field.
    absent.location = 7;
    EXPECT_FALSE(absent.resolveLocation(program.get()));
    EXPECT_EQ(absent.location, 7);
    EXPECT_TRUE(absent.memberOffsets.empty());
    // Nothing resolved yet: an upload sends nothing and keeps the member for later.
    std::vector<float> data(8, 5.0f);
    absent.setDataToIndex(0, data.data(), 32);
    absent.uploadData();
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));

    // A member the block does not have gets no offset and never overwrites the members it does have.
    UniformBufferObject block("vz_block", {"vz_first", "vz_missing", "vz_third"}, 2);
    std::vector<test_support::LogRecord> const records =
        test_support::recordsLoggedBy([&] { ASSERT_TRUE(block.resolveLocation(program.get())); });
    // The list keeps a place for the missing member, so an index still means the same name in
    // setDataToIndex(). This check also stops the test if the ASSERT in the lambda failed, since
    // that one leaves only the lambda.
    ASSERT_EQ(block.memberOffsets.size(), 3u);
    EXPECT_EQ(block.memberOffsets[0], 0);
    EXPECT_EQ(block.memberOffsets[1], -1);
    EXPECT_EQ(block.memberOffsets[2], 64);
    // One missing member gives one warning; the two that were found log nothing.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "WARNING");
    block.beforePaint();
    GLuint const buffer = boundBuffer(2);
    block.afterPaint();
    std::vector<float> first(8, 1.0f);
    // 24 floats are 96 bytes, more than the 80 of the whole block. Sending them to any offset
    // would either overwrite the members checked below or raise a GL error, which the last check
    // would report.
    std::vector<float> missing(24, 9.0f);
    std::vector<float> third(4, 3.0f);
    block.setDataToIndex(0, first.data(), 32);
    block.setDataToIndex(1, missing.data(), 96);
    block.setDataToIndex(2, third.data(), 16);
    block.uploadData();
    EXPECT_EQ(gl.bufferFloats(buffer, 0, 8), first);
    EXPECT_EQ(gl.bufferFloats(buffer, 64, 4), third);
    EXPECT_EQ(gl.error(), GLenum(GL_NO_ERROR));
}

} // namespace
