/*
 * Answers the face questions of one box's effects on demand and keeps each answer until update()
 * brings the next frame. The face object comes from the tracker, and the eye centres come from its
 * landmarks once the shared model is loaded; before that, a lazily made classic detector supplies
 * them where it is built in. Two flags guard the two results separately, because the eyes can be
 * known without a face object.
 */
#include "libcore/video/effects/face/face_effect_context.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"

#ifdef VZ_HAVE_CLASSIC_FACE
#include "libcore/video/effects/face/classic_face_detector.h"
#endif

#include <QFileInfo>
#include <QImage>
#include <QRectF>

#include <algorithm>

namespace core::video::effects {

using face_modifications::FaceObject;
using face_modifications::ShapePredictorCapsule;

namespace {

// The model the system's dlib data package installs, used when the effects folder has none of its own.
QString const systemModelPath = QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");

// Centre of the bounding box of points first to end - 1, turned from shares of the frame into
// pixels: x from 0.40 to 0.46 in a frame 1000 wide gives 430. The range must not be empty.
QPointF centreOf(std::vector<face_modifications::TPoint<double>> const& points, std::size_t first, std::size_t end,
                 QImage const& frame)
{
    double minX = points[first].x, maxX = minX, minY = points[first].y, maxY = minY;
    for (std::size_t i = first + 1; i < end; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return QPointF((minX + maxX) / 2 * frame.width(), (minY + maxY) / 2 * frame.height());
}

} // namespace

struct FaceEffectContext::Impl
{
    explicit Impl(std::shared_ptr<face_modifications::FaceSource::Clock> clock)
        : source(shapePredictor(), std::move(clock))
    {}

    static ShapePredictorCapsule* shapePredictor()
    {
        // Built by the first call in the process, so the model path is chosen once, at that
        // moment.
        static ShapePredictorCapsule capsule(modelPath());
        return &capsule;
    }

    face_modifications::FaceSource source;
    bool objectsDone = false;
    FaceObject face;
#ifdef VZ_HAVE_CLASSIC_FACE
    // Made when a face effect first asks before the landmark model is there: its cascades take some MB and a
    // moment to load, and most boxes never show a face effect.
    std::unique_ptr<FaceDetector> classic;
    bool classicTried = false;

    FaceDetector* classicDetector()
    {
        if (!classicTried) {
            // Set before the attempt, so cascades that fail to load are not tried again on every
            // frame.
            classicTried = true;
            try {
                classic = std::make_unique<FaceDetector>();
            } catch (std::exception const&) {
                VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Creating FaceDetector is failed";
            }
        }
        return classic.get();
    }
#endif
    bool descriptionDone = false;
    FaceDescription description;
    QImage const* frame = nullptr;
};

FaceEffectContext::FaceEffectContext(std::shared_ptr<face_modifications::FaceSource::Clock> clock)
    : d(std::make_unique<Impl>(std::move(clock)))
{}

FaceEffectContext::~FaceEffectContext() = default;

void FaceEffectContext::update(QImage const* frame)
{
    d->frame = frame;
    d->objectsDone = false;
    d->descriptionDone = false;
}

FaceObject FaceEffectContext::getFaceObjects()
{
    ShapePredictorCapsule* capsule = Impl::shapePredictor();
    if (capsule->isNotInited())
        capsule->initAsync();
    if (!d->objectsDone && d->frame) {
        d->face = d->source.detectFacesInBGRAImage(*d->frame);
        d->objectsDone = true;
        FaceDescription description;
        // Points 36-41 outline one eye and 42-47 the other, hence at least 48. With no face the
        // description keeps both eyes at (0, 0).
        if (d->face.points.size() >= 48) {
            description.leftEye = centreOf(d->face.points, 36, 42, *d->frame);
            description.rightEye = centreOf(d->face.points, 42, 48, *d->frame);
        }
        // The same tracking run also settles the eyes, so a later getFaceDescription() in this
        // frame does no work; eyes found earlier by the classic detector are replaced.
        d->description = description;
        d->descriptionDone = true;
    }
    return d->face;
}

FaceDescription FaceEffectContext::getFaceDescription()
{
    ShapePredictorCapsule* capsule = Impl::shapePredictor();
    if (capsule->isNotInited())
        capsule->initAsync();
    if (!d->descriptionDone && d->frame) {
        if (capsule->isInited()) {
            getFaceObjects();
        } else {
#ifdef VZ_HAVE_CLASSIC_FACE
            if (FaceDetector* const classic = d->classicDetector()) {
                try {
                    d->description = classic->detect(d->frame);
                } catch (std::exception const&) {
                    d->description = FaceDescription();
                }
            }
#endif
            // Also set when nothing was found or no detector exists, so a frame without a face is
            // examined once.
            d->descriptionDone = true;
        }
    }
    return d->description;
}

ShapePredictorCapsule* FaceEffectContext::shapePredictor()
{
    return Impl::shapePredictor();
}

QString FaceEffectContext::modelPath()
{
    QString const own = misc::shapePredictorPath();
    if (QFileInfo(own).isFile())
        return own;
    return systemModelPath;
}

} // namespace core::video::effects
