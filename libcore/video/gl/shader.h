#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace core::gl {

class Functions;

// A program of one vertex and one fragment shader, built through the back-end's function table, with the
// sampler and vector uniforms that the painter applies before each draw. Used only where the table's context, or
// one sharing objects with it, is current.
class Shader
{
public:
    // Stores the sources; makes no OpenGL call.
    Shader(Functions* functions, QString const& vertexSource, QString const& fragmentSource);
    // Releases the program.
    ~Shader();

    Shader(Shader const&) = delete;
    Shader& operator=(Shader const&) = delete;

    // A new, not yet compiled shader with both files read and their GLSL version fixed; null when either file
    // cannot be read.
    static std::unique_ptr<Shader> loadShaderFromFile(Functions* functions, QString const& vertexPath,
                                                      QString const& fragmentPath);
    // Replaces text with the whole file; leaves it as it was and returns false when the file cannot be opened.
    static bool loadShaderText(QString const& path, QString& text);
    // Replaces every "__VERSION__" by the GLSL version the table's context takes.
    static void correctShaderVersionIfNeed(Functions* functions, QString& text);

    // Builds the program, releasing any earlier one first. False, with everything released, when a step fails,
    // a shader does not compile or the program does not link.
    bool compile();
    // Deletes the program and both shaders. False only without a function table.
    bool release();
    // Makes the program current. False without a program or when OpenGL refuses it.
    bool use();
    unsigned programId() const;

    // Registers the texture id whose unit the sampler uniform of that name gets; call after compile().
    void registerUniformAndTextureId(QString const& name, unsigned textureId);
    // One to four float components for the uniform of that name, replacing earlier ones.
    void registerUniformAndVec(QString const& name, std::vector<float> const& values);
    // Forgets the name as a sampler and as a vector.
    void unregisterUniform(QString const& name);

    // Points the sampler registered for the texture id at the unit; nothing for a texture id without one.
    void bindTextureUnit(unsigned textureId, unsigned unit);
    // Sets every registered vector on the program in use.
    void bindUniformVector();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::gl
