#pragma once

#include "libcore/video/effects/face/face_object.h"
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"

#include <QImage>
#include <QString>

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace core::video::effects::face_modifications {

// What the face effects of vzv2 packages read from their packages. Every failure is a std::runtime_error: the
// package reader's own for a missing member, "JSON parsing error\n" and the parser's messages for a document that
// does not parse, the field error below for a required key that is missing or of the wrong type, and "Invalid type"
// for an array element of the wrong type.

// The text of the error for a required key.
std::string fieldErrorText(std::string const& key);

// Required keys of an object; a value that is no object counts as having no keys, so damaged documents give the
// field error rather than jsoncpp's own exceptions.
std::string extractString(Json::Value const& object, char const* key);
int extractInt(Json::Value const& object, char const* key);
// Any number, integer or not.
double extractDouble(Json::Value const& object, char const* key);
Json::Value extractArray(Json::Value const& object, char const* key);

// The member of an object, null when it is missing or the value is no object.
Json::Value memberOf(Json::Value const& object, char const* key);

// Optional keys that never fail: false for a missing key or one that is not a boolean.
bool extractFlag(Json::Value const& object, char const* key);
// "personal_face_in_indexes": empty when missing, not an array, or holding anything but unsigned integers.
std::vector<unsigned> extractPersonalIndexes(Json::Value const& properties);
// "mask_pivots" inside "mask_data" of the "face_mask_data" value, in picture fractions; the values themselves are
// not checked here.
std::vector<TPoint<double>> extractMaskPivots(Json::Value const& faceMaskData);

// The "face_deformations" value as written: named lines of two landmarks and the modifications that move points
// along them. Names are not matched and indexes not bounded here; the face mask does that against its landmarks.
struct DeformationLineKeys
{
    std::string name;
    int first = 0;
    int second = 0;
};

struct PointModificationKeys
{
    int index = 0;
    std::string lineName;
    double x = 0;
    double y = 0;
    double newLength = 0;
    // Read for its type only: it does not change the deformation.
    double rotation = 0;
};

struct FaceDeformationKeys
{
    std::vector<DeformationLineKeys> lines;
    std::vector<PointModificationKeys> modifications;
};

// "line_indexes" and "point_modifications" are required arrays (the field error); an element of the wrong shape
// is "Invalid type".
FaceDeformationKeys extractFaceDeformations(Json::Value const& faceDeformations);

// "effect.json" and "properties.json" of the package at the path. Comments are allowed and dropped.
Json::Value getEffectDocument(QString const& packagePath);
Json::Value getEffectPropertiesDocument(QString const& packagePath);

// The mask picture named by the "face_mask_data" value: a member of the package, or with an empty package path a
// file. A picture that does not decode, or claims to be larger than any mask could be, is a null image.
QImage getMaskImage(Json::Value const& faceMaskData, QString const& packagePath);

// The animation of the "face_mask_data" value: a still picture without "animation" or for any type but
// "discrete". The clock is the discrete animation's (empty: wall time since the delegate was made).
std::unique_ptr<AtlasAnimationDelegateAbstract>
extractAtlasAnimationDelegate(Json::Value const& faceMaskData, DiscreteAtlasAnimationDelegate::Clock clock = {});
// From the "animation" value; also "Invalid atlas animation" for cells that are not fractions of the picture, a
// rate outside 1..1,000,000 frames per second or no frames.
std::unique_ptr<DiscreteAtlasAnimationDelegate>
extractDiscreteAnimationDelegate(Json::Value const& animation, DiscreteAtlasAnimationDelegate::Clock clock = {});

} // namespace core::video::effects::face_modifications
