#pragma once

namespace core::gl {

// An OpenGL object that is bound before use. Nested binds bind every time and unbind once, at the outermost end.
class IBindable
{
public:
    virtual ~IBindable() = default;

    virtual void bind() = 0;
    virtual void unbind() = 0;

    void safeBind();
    // Unbinds only at depth 1; returns whether it did.
    bool safeUnbind();
    int bindDepth() const { return m_bindDepth; }

private:
    int m_bindDepth = 0;
};

// Binds for its scope.
class Bind
{
public:
    explicit Bind(IBindable* object);
    ~Bind();

    Bind(Bind const&) = delete;
    Bind& operator=(Bind const&) = delete;

private:
    IBindable* m_object = nullptr;
};

} // namespace core::gl
