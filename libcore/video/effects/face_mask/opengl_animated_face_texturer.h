#pragma once

#include "libcore/video/effects/face/face_object.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace core::video::effects::face_modifications {

class AtlasAnimationDelegateAbstract;

// Draws a mask and/or deformation onto the faces of a frame.
class FaceTexturerAbstract
{
public:
    // facesA: where the faces are drawn (deformation targets, read-back rectangle); facesB: where the mask is laid
    // and where the deformation takes its picture from. The frame is a 32-bit image changed in place. True when the
    // frame was changed; false leaves it exactly as it was (no face, faces outside the frame, an OpenGL failure).
    // Never throws.
    virtual bool drawFaceObjects(QImage* frame, std::vector<FaceObject> const& facesA,
                                 std::vector<FaceObject> const& facesB) = 0;
    virtual ~FaceTexturerAbstract();
};

// Lays a textured mesh over the landmarks of each face with OpenGL 3.3 (GLSL 330): the frame goes into a
// framebuffer shared by all texturers, the mask pass draws the mask picture on the mesh of faces B, the deformation
// pass moves the picture under each triangle from B's landmarks to A's, and only the faces' rectangle comes back.
//
// Threads: built, drawn and destroyed on the thread whose context is current for the engine's
// opengl::VideoThreadGlContext; no locks.
class OpenGLAnimatedFaceTexturer : public FaceTexturerAbstract
{
public:
    // Owns the delegate from the call on, also when it throws. Throws std::runtime_error ("Functions init failed",
    // "framebuffer error", "No mesh indices", "Too few points", the shader
    // errors, "OpenGL error after building the face mask") and std::logic_error when both needMask and
    // needDeformate are false; whatever it built is released then.
    OpenGLAnimatedFaceTexturer(std::vector<std::uint32_t> const& indices, QImage const& maskImage,
                               std::vector<TPoint<double>> const& maskPoints, AtlasAnimationDelegateAbstract* delegate,
                               bool needMask, bool needDeformate);
    ~OpenGLAnimatedFaceTexturer() override;

    bool drawFaceObjects(QImage* frame, std::vector<FaceObject> const& facesA,
                         std::vector<FaceObject> const& facesB) override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
