/*
 * Chooses a camera size by narrowing the offered list to the wanted aspect ratio, taking the
 * nearest width there, and turning that size back into an index of the full list. The wanted size
 * is the only shared state, and the mutex guards it.
 */
#include "libcore/video/helpers/camera_resolution_adviser.h"

#include "libcore/misc/tsan_annotations.h"

#include <QMutexLocker>

#include <cstdlib>
#include <limits>

namespace core::video::helpers {

int findResolution(QSize const& size, QVector<QSize> const& sizes)
{
    return sizes.indexOf(size);
}

QVector<QSize> extractResolutionsByAspectRatio(double aspectRatio, QVector<QSize> const& sizes)
{
    QVector<QSize> result;
    // Exact comparison works for true multiples: 1920x1080 and 1280x720 round to the same double,
    // while 1366x768 does not match them.
    for (QSize const& size : sizes) {
        // A zero height has no ratio (the division would give infinity or NaN, which could match by accident).
        if (size.height() != 0 && double(size.width()) / double(size.height()) == aspectRatio)
            result.append(size);
    }
    return result;
}

QSize findNearestResolution(int width, QVector<QSize> const& sizes)
{
    QSize nearest(-1, -1);
    long long best = std::numeric_limits<long long>::max();
    for (QSize const& size : sizes) {
        // Widened before subtracting, so extreme widths cannot overflow int.
        long long const distance = std::llabs(static_cast<long long>(size.width()) - width);
        if (distance < best) {
            best = distance;
            nearest = size;
        }
    }
    return nearest;
}

CameraResolutionAdviser::CameraResolutionAdviser(QSize const& resolution) : m_resolution(resolution) {}

void CameraResolutionAdviser::setResolution(QSize const& resolution)
{
    QMutexLocker locker(&m_mutex);
    // ThreadSanitizer cannot see a contended QMutex hand over inside Qt; tell it.
    misc::tsan::acquire(&m_mutex);
    m_resolution = resolution;
    misc::tsan::release(&m_mutex);
}

int CameraResolutionAdviser::chooseResolution(QString const&, QVector<QSize> const& sizes)
{
    QSize wanted;
    {
        // Copied under the lock, so the search itself runs without it.
        QMutexLocker locker(&m_mutex);
        misc::tsan::acquire(&m_mutex);
        wanted = m_resolution;
        misc::tsan::release(&m_mutex);
    }
    if (sizes.isEmpty())
        return -1;
    QVector<QSize> candidates;
    if (wanted.height() != 0)
        candidates = extractResolutionsByAspectRatio(double(wanted.width()) / double(wanted.height()), sizes);
    // Also reached when the wanted height is zero.
    if (candidates.isEmpty())
        candidates = sizes;
    // Wanting 1280x720 from 640x480, 1920x1080, 640x360 leaves two candidates, both 640 away; the
    // first wins, giving index 1.
    return findResolution(findNearestResolution(wanted.width(), candidates), sizes);
}

} // namespace core::video::helpers
