#pragma once

// The geometry a face mask applies to its point lists before drawing: the border ring that carries the mesh to
// the edges of a quadrilateral, the two quadrilaterals a face can be extended to (the whole frame, or the mask
// picture's outline), the extension factors of the mask's pivots, and the deformation of landmarks along named
// landmark lines. Pure functions on values; the only mutable data are the lines' per-frame centre and angle,
// which deformFace overwrites and which belong to the effect (used on its drawing thread only).

#include "libcore/video/effects/face/face_object.h"

#include <memory>
#include <vector>

namespace core::video::effects::face_modifications {

// Top-left, top-right, bottom-right, bottom-left.
struct BorderQuad
{
    TPoint<double> q0;
    TPoint<double> q1;
    TPoint<double> q2;
    TPoint<double> q3;
};

// Read as interpolation parameters along the face box: going from the box's right side towards its left side by
// extendLeft box widths reaches picture x = 0, and so on for the other three.
struct ExtensionFactors
{
    double extendLeft = 0;
    double extendRight = 0;
    double extendTop = 0;
    double extendBottom = 0;
};

// One named line of a deformation. The indexes come from the package; the other fields are recomputed on every
// frame by deformFace.
struct ModificationLine
{
    int first = 0;
    int second = 0;
    TPoint<double> center;
    double angle = 0;
    double sinAngle = 0;
    double cosAngle = 1;
};

struct PointModification
{
    int index = 0;
    double x = 1;
    double y = 1;
    double newLength = 1;
    std::shared_ptr<ModificationLine> line;
};

using ModificationLines = std::vector<std::shared_ptr<ModificationLine>>;
using PointModifications = std::vector<PointModification>;

// The number of points the ring appends, and the landmarks it projects (the derived ones go up to 74).
constexpr int kBorderPointCount = 28;
constexpr int kBorderLandmarkCount = 75;

// Appends the 28 ring points: the four corners, then the projections of the outline landmarks onto the top, left,
// bottom and right sides. Throws std::invalid_argument when the list has fewer than 75 points, whose indexes the
// ring reads.
void appendBorderPoints(std::vector<TPoint<double>>& points, BorderQuad const& quad);

// The face with the ring on the frame's edges; its corners are all (0, 0).
FaceObject extendFaceToFrame(FaceObject const& face);

// The face with the ring on the mask picture's outline laid over the face box, the projections made
// perpendicular in pixel proportions (aspect = frame width / height). Its corners are all (0, 0). Throws
// std::invalid_argument for an aspect that is not a positive number, or too few landmarks.
FaceObject extendFaceToMaskQuad(ExtensionFactors const& factors, FaceObject const& face, double aspect);

// The face with its landmarks moved by the modifications, in document order, along lines computed before any
// point moves. Throws std::invalid_argument for a frame size that is not positive, and for a line or modification
// that is missing or names a landmark the face does not have (which checkDeformationIndexes refuses at load).
FaceObject deformFace(ModificationLines const& lines, PointModifications const& modifications, int width, int height,
                      FaceObject const& face);

// The four factors of the pivots; all 0 without pivots. Pivots that span no width or no height would divide by
// zero and give no usable rectangle: std::runtime_error "Pivots have no extent"; a coordinate that is not a finite
// number: "Invalid pivot".
ExtensionFactors extensionFactors(std::vector<TPoint<double>> const& pivots);

// For the loader: every line and modification must address a landmark below landmarkCount and every modification
// must have a line, else std::runtime_error "Too large index in face deformations".
void checkDeformationIndexes(ModificationLines const& lines, PointModifications const& modifications,
                             int landmarkCount);

} // namespace core::video::effects::face_modifications
