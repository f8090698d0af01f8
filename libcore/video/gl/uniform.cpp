/*
 * Finds uniforms in a linked program and, for blocks, feeds a GL buffer. For a block,
 * setDataToIndex keeps pointers and marks members, resolveLocation sizes the buffer and learns the
 * offsets, uploadData copies the marked members, and beforePaint and afterPaint bracket the draw.
 * Marks and offsets are separate state, so data may be set before the block is resolved.
 */
#include "libcore/video/gl/uniform.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/utils.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

namespace core::gl {

// 2.7 gives intValue 2 and -2.7 gives -2. The two are tied only here: a later write to value
// leaves intValue as it was.
Uniform::Uniform(QString const& name, Type type, float value)
    : IUniform(name, type), value(value), intValue(static_cast<std::int32_t>(value))
{}

bool Uniform::resolveLocation(QOpenGLShaderProgram* program)
{
    if (!program)
        return false;
    // A failed lookup stores -1 over the earlier location, so one found in a previous program does
    // not linger.
    location = program->uniformLocation(name);
    return location != -1;
}

UniformBufferObject::UniformBufferObject(QString const& blockName, QStringList const& memberNames,
                                         unsigned bindingPoint)
    : IUniform(blockName, UniformBuffer), bindingPoint(bindingPoint), memberNames(memberNames)
{
    // Without a function table no buffer is made and m_functions stays null, which the other
    // methods test before they call OpenGL.
    m_functions = getFunctions(QOpenGLContext::currentContext());
    if (m_functions)
        m_functions->glGenBuffers(1, &m_buffer);
    for (int i = 0; i < memberNames.size(); ++i)
        m_memberData[i] = MemberData();
}

UniformBufferObject::~UniformBufferObject()
{
    if (m_functions && m_buffer != 0)
        m_functions->glDeleteBuffers(1, &m_buffer);
}

bool UniformBufferObject::resolveLocation(QOpenGLShaderProgram* program)
{
    if (!program || !m_functions)
        return false;
    Functions* f = m_functions;
    GLuint const programId = program->programId();
    GLuint const blockIndex = f->glGetUniformBlockIndex(programId, name.toLatin1().constData());
    if (blockIndex == GL_INVALID_INDEX)
        return false;
    m_blockIndex = blockIndex;
    location = std::int32_t(blockIndex);
    f->glUniformBlockBinding(programId, blockIndex, bindingPoint);

    GLint size = 0;
    f->glGetActiveUniformBlockiv(programId, blockIndex, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    f->glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    // A null pointer allocates the storage but leaves its contents undefined, and no member is
    // marked here. After a repeated resolve, allDataChanged must therefore come before uploadData,
    // or members already uploaded once would be missing.
    f->glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_STREAM_DRAW);
    f->glBindBuffer(GL_UNIFORM_BUFFER, 0);

    int const count = memberNames.size();
    std::vector<QByteArray> names;
    std::vector<char const*> namePointers;
    names.reserve(count);
    for (QString const& member : memberNames) {
        // The pointers aim into the arrays held by names, so names has to live until
        // glGetUniformIndices returns.
        names.push_back(member.toLatin1());
        namePointers.push_back(names.back().constData());
    }
    memberIndices.assign(count, GL_INVALID_INDEX);
    memberOffsets.assign(count, -1);
    if (count > 0)
        f->glGetUniformIndices(programId, count, namePointers.data(), memberIndices.data());

    // OpenGL answers nothing at all for a list holding an unknown index, so only the members found are asked
    // about; the others keep offset -1 and are never uploaded, where any offset would overwrite a neighbour.
    std::vector<GLuint> found;
    // Maps a place in found back to the member's index. With members 0, 1 and 2 and 1 missing,
    // foundAt is {0, 2}, so offsets[1] goes to memberOffsets[2].
    std::vector<int> foundAt;
    for (int i = 0; i < count; ++i) {
        if (memberIndices[i] != GL_INVALID_INDEX) {
            found.push_back(memberIndices[i]);
            foundAt.push_back(i);
        } else {
            VZ_LOG(P7::Warning, logName())
                << "UniformBufferObject: Member not found in block " << name << ". " << memberNames[i];
        }
    }
    if (!found.empty()) {
        std::vector<GLint> offsets(found.size(), -1);
        f->glGetActiveUniformsiv(programId, GLsizei(found.size()), found.data(), GL_UNIFORM_OFFSET, offsets.data());
        for (std::size_t k = 0; k < found.size(); ++k)
            memberOffsets[foundAt[k]] = offsets[k];
    }
    // True means that the block was found; members missing from it are only logged.
    return true;
}

void UniformBufferObject::beforePaint()
{
    if (m_functions)
        m_functions->glBindBufferBase(GL_UNIFORM_BUFFER, bindingPoint, m_buffer);
}

void UniformBufferObject::afterPaint()
{
    if (m_functions)
        m_functions->glBindBufferBase(GL_UNIFORM_BUFFER, bindingPoint, 0);
}

void UniformBufferObject::setDataToIndex(int index, void* data, int size)
{
    // An index outside memberNames creates an entry that uploadData never visits.
    MemberData& member = m_memberData[index];
    member.data = data;
    member.size = size;
    member.dirty = true;
}

void UniformBufferObject::uploadData()
{
    if (!m_functions)
        return;
    for (int i = 0; i < memberNames.size(); ++i) {
        MemberData& member = m_memberData[i];
        if (!member.dirty)
            continue;
        // A member without an offset yet (the block not resolved, or the member not in it) stays marked, so
        // that it goes up once there is a place for it.
        if (std::size_t(i) >= memberOffsets.size() || memberOffsets[i] < 0)
            continue;
        member.dirty = false;
        m_functions->glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
        m_functions->glBufferSubData(GL_UNIFORM_BUFFER, memberOffsets[i], member.size, member.data);
        m_functions->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }
}

// The next uploadData reads again through the pointers kept by setDataToIndex, so those bytes must
// still be alive even if they were uploaded before.
void UniformBufferObject::allDataChanged()
{
    for (int i = 0; i < memberNames.size(); ++i)
        m_memberData[i].dirty = true;
}

} // namespace core::gl
