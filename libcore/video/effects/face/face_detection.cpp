// The one place that includes dlib: its headers take long to compile, so the rest of the program sees it only
// through face_detection.h.
#include "libcore/video/effects/face/face_detection.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms/interpolation.h>
#include <dlib/serialize.h>

#include <fstream>

namespace core::video::effects::face_modifications::face_detection {

// One pixel of a 32-bit QImage as it lies in memory on little-endian machines; dlib sees an 8-bit RGB pixel and
// never touches the fourth byte.
struct BGRXPixel
{
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char unused;
};

// A view of a QImage's pixels for dlib's generic image functions; no pixel is copied.
struct BGRXImage
{
    void* data = nullptr;
    long rows = 0;
    long columns = 0;
    long stride = 0;
};

inline long num_rows(BGRXImage const& image)
{
    return image.rows;
}

inline long num_columns(BGRXImage const& image)
{
    return image.columns;
}

inline void* image_data(BGRXImage& image)
{
    return image.data;
}

inline void const* image_data(BGRXImage const& image)
{
    return image.data;
}

inline long width_step(BGRXImage const& image)
{
    return image.stride;
}

// A view cannot grow: the buffer belongs to the QImage.
inline void set_image_size(BGRXImage& image, long rows, long columns)
{
    if (rows != image.rows || columns != image.columns)
        throw std::invalid_argument("An image view keeps its size");
}

} // namespace core::video::effects::face_modifications::face_detection

namespace dlib {

template <> struct pixel_traits<core::video::effects::face_modifications::face_detection::BGRXPixel>
{
    constexpr static bool rgb = true;
    constexpr static bool bgr_layout = true;
    constexpr static bool rgb_alpha = false;
    constexpr static bool grayscale = false;
    constexpr static bool hsi = false;
    constexpr static bool lab = false;
    enum
    {
        num = 3
    };
    typedef unsigned char basic_pixel_type;
    static basic_pixel_type min() { return 0; }
    static basic_pixel_type max() { return 255; }
    constexpr static bool is_unsigned = true;
    constexpr static bool has_alpha = false;
};

template <> struct image_traits<core::video::effects::face_modifications::face_detection::BGRXImage>
{
    typedef core::video::effects::face_modifications::face_detection::BGRXPixel pixel_type;
};

} // namespace dlib

namespace core::video::effects::face_modifications::face_detection {

namespace {

bool isBgrx(QImage const& image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// A view of a 32-bit image; empty for any other format, which the callers treat as "no face".
BGRXImage viewOf(QImage const& image)
{
    BGRXImage view;
    if (image.isNull() || !isBgrx(image))
        return view;
    view.data = const_cast<uchar*>(image.constBits());
    view.rows = image.height();
    view.columns = image.width();
    view.stride = image.bytesPerLine();
    return view;
}

// The detector's model is built into the library compressed, and decoding it takes more than a second of processor
// time. It is decoded once per process; each detector then takes a copy (a fraction of a millisecond), since a
// detector keeps scratch buffers of its own while it scans. A decode that throws is tried again by the next
// detector. The model is never destroyed: a detector still being built on a pool thread when the program ends would
// copy from it while the exit ran its destructor.
dlib::frontal_face_detector const& decodedDetector()
{
    static dlib::frontal_face_detector const* const decoded =
        new dlib::frontal_face_detector(dlib::get_frontal_face_detector());
    return *decoded;
}

} // namespace

struct FaceDetector::Impl
{
    dlib::frontal_face_detector detector;
    bool valid = false;
};

FaceDetector::FaceDetector() : d(std::make_unique<Impl>())
{
    try {
        d->detector = decodedDetector();
        d->valid = true;
    } catch (...) {
        d->valid = false;
    }
}

FaceDetector::~FaceDetector() = default;

QRect FaceDetector::detectFace(QImage const& image) const
{
    if (!d->valid)
        return {};
    BGRXImage const view = viewOf(image);
    if (!view.data)
        return {};
    std::vector<dlib::rectangle> faces;
    try {
        faces = d->detector(view, 0.0);
    } catch (...) {
        return {};
    }
    if (faces.empty())
        return {};
    // The detector returns the faces by falling score.
    dlib::rectangle const& face = faces.front();
    int const left = int(face.left());
    int const top = int(face.top());
    if (face.right() >= face.left() && face.bottom() >= face.top())
        return QRect(QPoint(left, top), QPoint(int(face.right()), int(face.bottom())));
    return QRect(QPoint(left, top), QPoint(left - 1, top - 1));
}

void FaceDetector::resizeImage(QImage const& source, QImage& target) const
{
    BGRXImage const from = viewOf(source);
    if (!from.data || target.isNull() || !isBgrx(target))
        return;
    // bits() detaches a shared target, so the caller's image is the one written.
    BGRXImage to;
    to.data = target.bits();
    to.rows = target.height();
    to.columns = target.width();
    to.stride = target.bytesPerLine();
    try {
        dlib::resize_image(from, to, dlib::interpolate_bilinear());
    } catch (...) {
    }
}

bool FaceDetector::isValid() const
{
    return d->valid;
}

struct ShapePredictor::Impl
{
    dlib::shape_predictor model;
    bool valid = false;
};

ShapePredictor::ShapePredictor() : d(std::make_unique<Impl>()) {}

ShapePredictor::~ShapePredictor() = default;

bool ShapePredictor::initialize(QString const& path)
{
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!file.is_open())
        return false;
    try {
        dlib::shape_predictor model;
        dlib::deserialize(model, file);
        d->model = std::move(model);
        d->valid = true;
        return true;
    } catch (...) {
        return d->valid;
    }
}

std::vector<QPoint> ShapePredictor::predictShape(QImage const& image, QRect const& rect) const
{
    std::vector<QPoint> points;
    if (!d->valid)
        return points;
    BGRXImage const view = viewOf(image);
    if (!view.data)
        return points;
    // dlib's rectangles include their right and bottom edges, so the box reaches one pixel past the QRect's.
    dlib::rectangle const box(rect.left(), rect.top(), long(rect.right()) + 1, long(rect.bottom()) + 1);
    try {
        dlib::full_object_detection const shape = d->model(view, box);
        points.reserve(shape.num_parts());
        for (unsigned long i = 0; i < shape.num_parts(); ++i)
            points.emplace_back(int(shape.part(i).x()), int(shape.part(i).y()));
    } catch (...) {
        points.clear();
    }
    return points;
}

bool ShapePredictor::isValid() const
{
    return d->valid;
}

bool ShapePredictor::isInitialized() const
{
    return d->valid;
}

} // namespace core::video::effects::face_modifications::face_detection
