/*
 * Answers index 0 without looking at the sizes, even when empty.
 */
#include "libcore/media/camera/resolution_adviser.h"

namespace core::media::camera {

int ResolutionAdviser::chooseResolution(QString const&, QVector<QSize> const&)
{
    return 0;
}

} // namespace core::media::camera
