#pragma once

#include <QPointF>
#include <QVector>

namespace core::video::effects {

// Where the eyes of the face in a frame are, for the effects that hang on the eyes. Both eyes at (0, 0) mean no face.
struct FaceDescription
{
    QPointF leftEye;                // centre of the eye on the image's left, frame pixels
    QPointF rightEye;               // centre of the eye on the image's right, frame pixels
    QVector<int> featureIndexes;    // left empty by every producer so far
    QVector<QPointF> featurePoints; // the points the classic detector follows, frame pixels; empty otherwise
};

} // namespace core::video::effects
