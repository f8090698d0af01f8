#pragma once

#include "libcore/media/camera/resolution_adviser.h"

#include <QMutex>
#include <QSize>
#include <QString>
#include <QVector>

namespace core::video::helpers {

// The index of the first entry equal to size; -1 when there is none.
int findResolution(QSize const& size, QVector<QSize> const& sizes);
// The entries, in order, whose width / height equals the ratio exactly.
QVector<QSize> extractResolutionsByAspectRatio(double aspectRatio, QVector<QSize> const& sizes);
// The entry whose width lies nearest to width, the first one on a tie; -1 x -1 for an empty list.
QSize findNearestResolution(int width, QVector<QSize> const& sizes);

// Picks the capture size of a camera that best fits the output resolution: the nearest width among the sizes of
// the output's aspect ratio, or among all sizes when the camera offers none of that ratio. Cameras ask from their
// own threads while the video engine changes the wanted size.
class CameraResolutionAdviser : public media::camera::ResolutionAdviser
{
public:
    explicit CameraResolutionAdviser(QSize const& resolution);

    void setResolution(QSize const& resolution);
    // The index of the chosen entry in sizes; -1 for an empty list. The camera name plays no part.
    int chooseResolution(QString const& cameraName, QVector<QSize> const& sizes) override;

private:
    QSize m_resolution;
    QMutex m_mutex;
};

} // namespace core::video::helpers
