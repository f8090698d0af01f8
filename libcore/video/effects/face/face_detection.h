#pragma once

#include <QRect>

#include <memory>
#include <vector>

class QImage;
class QString;

// The face finder and the landmark model. Only face_detection.cpp sees the library behind them, since its headers
// cost a lot to compile. Images are 32-bit with bytes blue, green, red, alpha in memory (QImage::Format_ARGB32 or
// Format_RGB32); they are handed over as views, never copied.
namespace core::video::effects::face_modifications::face_detection {

// The strongest frontal face in an image. Building it takes a while; use FaceDetectorWrapper to build it off the
// caller's thread. After construction it is read-only, and one object serves one thread at a time.
class FaceDetector
{
public:
    FaceDetector();
    ~FaceDetector();
    FaceDetector(FaceDetector const&) = delete;
    FaceDetector& operator=(FaceDetector const&) = delete;

    // The strongest face, or the null rectangle (0, 0, -1, -1) when there is none or the detector is not valid.
    QRect detectFace(QImage const& image) const;
    // Resamples the source into the existing target (bilinear, blue, green and red; the fourth byte is left alone).
    // The target keeps its size.
    void resizeImage(QImage const& source, QImage& target) const;
    bool isValid() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The landmark model read from a model file ("shape_predictor.dat"). initialize() is called once, before any
// prediction; predictions then only read the model.
class ShapePredictor
{
public:
    ShapePredictor();
    ~ShapePredictor();
    ShapePredictor(ShapePredictor const&) = delete;
    ShapePredictor& operator=(ShapePredictor const&) = delete;

    // True when the model is valid afterwards.
    bool initialize(QString const& path);
    // The landmarks in image pixels, in model order; empty when the model is not valid or the prediction failed.
    std::vector<QPoint> predictShape(QImage const& image, QRect const& rect) const;
    bool isValid() const;
    bool isInitialized() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications::face_detection
