/*
 * Builds the face detector on a background thread and hands it over through one atomic pointer
 * that starts out null. The build is queued once per shared record, and the worker stores the
 * pointer only after construction has finished. Until then a detection gives a null rectangle and
 * a resize leaves its target untouched.
 */
#include "libcore/video/effects/face/face_detector_wrapper.h"

#include "libcore/video/effects/face/background_task.h"
#include "libcore/video/effects/face/face_detection.h"

#include <QImage>

#include <atomic>

namespace core::video::effects::face_modifications {

struct FaceDetectorWrapper::Impl : std::enable_shared_from_this<FaceDetectorWrapper::Impl>
{
    // Written once by the worker (release), read by the owner's thread (acquire); owned by the record.
    std::atomic<face_detection::FaceDetector*> detector{nullptr};
    bool initStarted = false;

    // Runs when the last owner lets go, which may be the worker's own reference, so the detector
    // can be destroyed on the pool thread.
    ~Impl() { delete detector.load(std::memory_order_acquire); }

    static void callInitialize(std::shared_ptr<Impl>& self)
    {
        try {
            auto* built = new face_detection::FaceDetector;
            self->detector.store(built, std::memory_order_release);
        } catch (...) {
            // Only an allocation failure gets here; the handle then never reports itself built.
        }
    }
};

FaceDetectorWrapper::FaceDetectorWrapper() : d(std::make_shared<Impl>()) {}

FaceDetectorWrapper::~FaceDetectorWrapper() = default;

void FaceDetectorWrapper::asyncInit()
{
    if (d->initStarted)
        return;
    std::shared_ptr<Impl> self = d->shared_from_this();
    runInBackground([self]() mutable { Impl::callInitialize(self); });
    // Set after the task is queued, so an exception from the queuing leaves a later call free to
    // try again.
    d->initStarted = true;
}

bool FaceDetectorWrapper::isInited() const
{
    return d->detector.load(std::memory_order_acquire) != nullptr;
}

QRect FaceDetectorWrapper::detectFace(QImage const& image) const
{
    auto* detector = d->detector.load(std::memory_order_acquire);
    return detector ? detector->detectFace(image) : QRect();
}

void FaceDetectorWrapper::resizeImage(QImage const& source, QImage& target) const
{
    if (auto* detector = d->detector.load(std::memory_order_acquire))
        detector->resizeImage(source, target);
}

} // namespace core::video::effects::face_modifications
