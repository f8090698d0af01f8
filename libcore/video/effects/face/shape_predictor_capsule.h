#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QImage;
class QRect;
class QPoint;

namespace core::video::effects::face_modifications {

// The process-wide landmark model with its tuning (the mesh triangles, the smoothing ranges and edges, the fixed point
// indexes) from ":/shape_predictor.json", and a loader that reads the model file on the Qt global thread pool.
//
// State: 0 not initialised, 1 initialising, 2 initialised, 3 error; 0 -> 1 -> 2 or 3, 0 -> 3 at once when the file
// is missing, and from 3 a new initAsync() starts again.
//
// Threads: any thread may read the state and the tuning (fixed after construction). The worker writes the model
// before it stores state 2, so whoever sees isInited() may call predictFace() from any number of threads. initAsync()
// must not be called while predictions run on the model (only from state 0 or 3).
class ShapePredictorCapsule
{
public:
    using IndexRange = std::pair<int, int>; // points first up to end - 1

    // Reads the tuning; throws std::runtime_error when it is missing or malformed. Does not load the model.
    explicit ShapePredictorCapsule(QString const& modelPath);
    ~ShapePredictorCapsule();
    ShapePredictorCapsule(ShapePredictorCapsule const&) = delete;
    ShapePredictorCapsule& operator=(ShapePredictorCapsule const&) = delete;

    void initAsync();
    // Loads from the given path; the stored path stays.
    void initAsync(QString const& path);

    bool isNotInited() const;
    bool isInitializing() const;
    bool isInited() const;
    bool errorOccurred() const;

    std::vector<unsigned int> const& getFaceMaskIndexes() const;
    std::vector<unsigned int> const& getFaceOutMaskIndexes() const;
    std::vector<IndexRange> const& quicklyNoiseDecrements() const;
    std::vector<IndexRange> const& slowNoiseDecrements() const;
    double quicklyNoiseDecEdge() const;
    double slowNoiseDecEdge() const;
    int needPivotsCount() const;
    unsigned int leftTempleIndex() const;
    unsigned int rightTempleIndex() const;
    unsigned int leftEdgeIndex() const;
    unsigned int rightEdgeIndex() const;

    std::vector<QPoint> predictFace(QImage const& image, QRect const& rect) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
