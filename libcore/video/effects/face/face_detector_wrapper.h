#pragma once

#include <QRect>

#include <memory>

class QImage;

namespace core::video::effects::face_modifications {

namespace face_detection {
class FaceDetector;
}

// A shareable handle on the face detector, which asyncInit() builds once on the Qt global thread pool. Copies share
// one record; the worker holds the record too, so dropping the last handle while it builds is safe.
//
// Threads: asyncInit(), isInited(), detectFace() and resizeImage() belong to the thread that uses the handle. The
// worker publishes the built detector with release semantics and isInited() reads it with acquire semantics, so a
// caller that saw true sees the whole detector. detectFace() and resizeImage() only after isInited() returned true.
class FaceDetectorWrapper
{
public:
    FaceDetectorWrapper();
    ~FaceDetectorWrapper();

    void asyncInit();
    bool isInited() const;
    QRect detectFace(QImage const& image) const;
    void resizeImage(QImage const& source, QImage& target) const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
