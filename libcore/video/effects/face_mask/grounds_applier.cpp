/*
 * Turns two JSON lists into ordered maps of grounds and paints them onto frames. The constructor
 * reads both lists completely, so a malformed entry fails there and not while drawing. Each apply
 * call then walks one map in ascending index order and tests every condition against the landmarks
 * of the face it was given.
 */
#include "libcore/video/effects/face_mask/grounds_applier.h"

#include "libcore/video/effects/vzv2/face/face_keys.h"

#include <stdexcept>
#include <string>

namespace core::video::effects::face_modifications {

namespace {

// The match is exact, so "Always" is refused. A missing key, a value that is no string and an
// unknown word all end at the same field error.
WhenApply extractWhenApply(Json::Value const& object)
{
    Json::Value const value = memberOf(object, "when_apply");
    if (value.isString()) {
        std::string const text = value.asString();
        if (text == "always")
            return WhenApply::Always;
        if (text == "has_face")
            return WhenApply::HasFace;
        if (text == "has_not_face")
            return WhenApply::HasNotFace;
    }
    throw std::runtime_error(fieldErrorText("when_apply"));
}

std::shared_ptr<IGround> extractGround(Json::Value const& object)
{
    if (extractString(object, "type") != "blank")
        throw std::runtime_error("Unknown ground type");
    QColor color;
    color.setNamedColor(QString::fromStdString(extractString(object, "fill_color")));
    return std::make_shared<BlankGround>(color);
}

GroundsApplier::Grounds buildGrounds(Json::Value const& list)
{
    GroundsApplier::Grounds grounds;
    // Only arrays and objects hold grounds; any other value is no list at all.
    if (!list.isArray() && !list.isObject())
        return grounds;
    for (Json::Value const& element : list) {
        WhenApply const whenApply = extractWhenApply(element);
        int const index = extractInt(element, "apply_index");
        // The map sorts by index whatever the order in the JSON: entries listed with indices 5 and
        // 2 are painted 2 first, then 5.
        grounds[index] = GroundsApplier::Entry{extractGround(element), whenApply};
    }
    return grounds;
}

// With index 1 "always", 2 "has_face" and 3 "always", a frame without landmarks gets only ground
// 1: the walk ends at 2 and does not reach 3.
void applyGrounds(GroundsApplier::Grounds const& grounds, QImage* frame, FaceObject const& face)
{
    bool const hasFace = !face.points.empty();
    for (auto const& [index, entry] : grounds) {
        (void)index;
        if (entry.whenApply == WhenApply::HasNotFace && hasFace)
            return;
        if (entry.whenApply == WhenApply::HasFace && !hasFace)
            return;
        entry.ground->apply(frame);
    }
}

} // namespace

struct GroundsApplier::Impl
{
    Grounds backgrounds;
    Grounds foregrounds;
};

GroundsApplier::GroundsApplier(Json::Value const& backgrounds, Json::Value const& foregrounds)
    : d(std::make_unique<Impl>())
{
    d->backgrounds = buildGrounds(backgrounds);
    d->foregrounds = buildGrounds(foregrounds);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
GroundsApplier::~GroundsApplier() = default;

void GroundsApplier::applyBackgrounds(QImage* frame, FaceObject const& face) const
{
    applyGrounds(d->backgrounds, frame, face);
}

void GroundsApplier::applyForegrounds(QImage* frame, FaceObject const& face) const
{
    applyGrounds(d->foregrounds, frame, face);
}

GroundsApplier::Grounds const& GroundsApplier::backgrounds() const
{
    return d->backgrounds;
}

GroundsApplier::Grounds const& GroundsApplier::foregrounds() const
{
    return d->foregrounds;
}

} // namespace core::video::effects::face_modifications
