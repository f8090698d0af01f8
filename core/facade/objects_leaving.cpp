/*
 * Collects the scenes that hold an object when the call is made and looks the object up again by
 * ID whenever such a scene changes its list or is destroyed. When the lookup comes back empty, the
 * caller's signal goes out.
 */
#include "core/facade/objects_effects_p.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace core::facade {

void detail::watchLeaving(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object,
                          core::video::box::ICollection* boxes, void (Objects::*leaving)(int))
{
    if (!boxes)
        return;
    // One flag shared by the copies of the check in all connections, so several reports of one
    // departure emit once.
    auto const reported = std::make_shared<bool>(false);
    auto const check = [&objects, objectId, reported, leaving] {
        if (*reported || ObjectsAccess::find(objects, objectId))
            return;
        *reported = true;
        emit(objects.*leaving)(objectId);
    };
    std::vector<core::video::box::IBox*> held;
    for (int const sceneId : boxes->allBoxIDs())
        held.push_back(boxes->boxByID(sceneId));
    // The global scene may be null too; the loop skips it.
    held.push_back(boxes->globalBox());
    for (core::video::box::IBox* const box : held) {
        if (!box)
            continue;
        // The object has to be in its scene's list before this call, or nothing gets connected.
        std::vector<QSharedPointer<core::video::IObjectItem>> const objectsHeld = box->objects();
        if (std::find(objectsHeld.begin(), objectsHeld.end(), object) == objectsHeld.end())
            continue;
        QObject::connect(box, &core::video::box::IBox::objectsChanged, &objects, check, Qt::QueuedConnection);
        QObject::connect(box, &QObject::destroyed, &objects, check, Qt::QueuedConnection);
    }
}

} // namespace core::facade
