#pragma once

#include <qopengl.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

class QOpenGLShaderProgram;

namespace core::gl {

class Functions;
class Texture;

// One uniform of the composed layer shader, owned by the filter that sets it. The filter writes the values
// directly when its settings change and applies them to the linked program before each draw.
class IUniform
{
public:
    enum Type : std::int32_t
    {
        Float = 0,
        Int = 1,
        Sampler = 2,
        UniformBuffer = 3,
    };

    IUniform(QString const& name, Type type) : name(name), type(type) {}
    virtual ~IUniform() = default;

    // Whether it is set with one glUniform call (by location, or by name without one).
    virtual bool isScalar() = 0;
    virtual bool isEnabled() = 0;
    // Finds the uniform in the program, after each link; false when the program has none of that name.
    virtual bool resolveLocation(QOpenGLShaderProgram* program) = 0;
    virtual void beforePaint() = 0;
    virtual void afterPaint() = 0;

    QString name;
    Type type;
    // -1 until resolved; for a block, its block index.
    std::int32_t location = -1;
};

// A float, int or sampler value.
class Uniform : public IUniform
{
public:
    // intValue is value truncated toward zero.
    Uniform(QString const& name, Type type, float value);

    bool isScalar() override { return true; }
    bool isEnabled() override { return true; }
    bool resolveLocation(QOpenGLShaderProgram* program) override;
    void beforePaint() override {}
    void afterPaint() override {}

    float value;
    std::int32_t intValue;
    // The sampler's texture, not owned; the uniform gets its unit, or -1 while null.
    Texture* texture = nullptr;
};

// A uniform block backed by a buffer of its own, filled member by member at the offsets the linker reports. Made
// while a context is current, whose table it keeps; used only where that context, or one sharing with it, is.
class UniformBufferObject : public IUniform
{
public:
    UniformBufferObject(QString const& blockName, QStringList const& memberNames, unsigned bindingPoint);
    ~UniformBufferObject() override;

    UniformBufferObject(UniformBufferObject const&) = delete;
    UniformBufferObject& operator=(UniformBufferObject const&) = delete;

    bool isScalar() override { return false; }
    bool isEnabled() override { return true; }
    // Finds the block, binds it to the binding point, sizes the buffer for it (dropping what it held) and reads
    // the members' offsets. False, with nothing changed, when the program has no such block.
    bool resolveLocation(QOpenGLShaderProgram* program) override;
    void beforePaint() override;
    void afterPaint() override;

    // Member index's data, marked for upload. The pointer is kept, not the bytes: they must stay alive and
    // unchanged until uploaded.
    void setDataToIndex(int index, void* data, int size);
    // Uploads every member marked since its last upload.
    void uploadData();
    // Marks every member for upload, as after the program was rebuilt.
    void allDataChanged();

    GLuint bindingPoint;
    QStringList memberNames;
    std::vector<GLuint> memberIndices;
    std::vector<GLint> memberOffsets;

private:
    struct MemberData
    {
        void* data = nullptr;
        int size = 0;
        bool dirty = true;
    };

    Functions* m_functions = nullptr;
    GLuint m_buffer = 0;
    GLuint m_blockIndex = GL_INVALID_INDEX;
    std::map<int, MemberData> m_memberData;
};

} // namespace core::gl
