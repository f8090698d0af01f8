#pragma once

#include "libcore/video/effects/face/face_object.h"
#include "libcore/video/effects/face_mask/blank_ground.h"

#include <QImage>

#include <json/json.h>

#include <map>
#include <memory>

namespace core::video::effects::face_modifications {

// When a ground is painted, by the face of the frame: a face is there when it has landmark points.
enum class WhenApply
{
    Always = 0,
    HasFace = 1,
    HasNotFace = 2,
};

// The "backgrounds" and "foregrounds" of a face mask: grounds painted before and after the mask, each list in
// ascending "apply_index". A list's walk stops at the first ground whose condition the frame does not meet, so
// the grounds after it are skipped for that frame whatever their own condition.
//
// Threads: built once on the thread that makes the effect, then only read by the thread that draws it; nothing
// changes after construction, so no lock.
class GroundsApplier
{
public:
    struct Entry
    {
        std::shared_ptr<IGround> ground;
        WhenApply whenApply = WhenApply::Always;
    };
    using Grounds = std::map<int, Entry>;

    // The values of the two properties.json keys (null when missing: no grounds). Each is an array of ground
    // objects, or an object whose members are taken as the grounds; any other value holds no grounds. A ground
    // needs the string "when_apply" ("always", "has_face" or "has_not_face"), the integer "apply_index", the
    // string "type" ("blank") and the string "fill_color" (a colour name; one that does not parse gives an
    // invalid colour, not an error). Throws std::runtime_error: the field error naming the key that is missing or
    // of the wrong type or value, or "Unknown ground type". A later ground with an index already taken replaces
    // the earlier one.
    GroundsApplier(Json::Value const& backgrounds, Json::Value const& foregrounds);
    ~GroundsApplier();

    GroundsApplier(GroundsApplier const&) = delete;
    GroundsApplier& operator=(GroundsApplier const&) = delete;

    void applyBackgrounds(QImage* frame, FaceObject const& face) const;
    void applyForegrounds(QImage* frame, FaceObject const& face) const;

    Grounds const& backgrounds() const;
    Grounds const& foregrounds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
