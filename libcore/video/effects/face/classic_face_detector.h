#pragma once

#include <QString>

#include <memory>

class QImage;

namespace core::video::effects {

struct FaceDescription;

// Finds one face and its two eyes with Haar cascades, then follows them from frame to frame with pyramidal
// Lucas-Kanade optical flow on at most 10 corner features of the face, and detects again when the features drift
// apart. It works on a grey copy of the frame reduced to 320 pixels wide and reports positions in the frame's own
// pixels. It is the fallback of the face context while the landmark model is not loaded.
//
// Thread rules: a detector keeps per-frame state and takes no locks; one thread at a time uses it (the thread that
// draws the box's effects).
class FaceDetector
{
public:
    // Loads "face.xml" and "eye.xml" from core::misc::openCvCascadesFolder(). Throws std::runtime_error
    // "OpenCv cascades are missing." when either cannot be loaded.
    FaceDetector();
    // The same with the two cascade files named by the caller.
    FaceDetector(QString const& faceCascadePath, QString const& eyeCascadePath);
    ~FaceDetector();

    FaceDetector(FaceDetector const&) = delete;
    FaceDetector& operator=(FaceDetector const&) = delete;

    // The eyes of the face in the frame (both (0, 0) when there is none) and the tracked feature points, in frame
    // pixels. Frames of 32-bit pixels (blue, green, red, alpha in memory: QImage::Format_ARGB32, Format_RGB32 and
    // the premultiplied form) are read in place; other formats are converted first. A null frame, or one too small
    // to shrink, gives an empty description and leaves the detector as it was.
    FaceDescription detect(QImage const* frame);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
