/*
 * Registers the compiled-in cascades, or answers false in a build without them.
 */
#include "libcore/video/effects/face/classic_face_cascades.h"

#include <QtGlobal>

#ifdef VZ_CLASSIC_FACE_CASCADES
// Stays at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initClassicFaceCascades()
{
    Q_INIT_RESOURCE(classic_face_cascades);
}
#endif

namespace core::video::effects {

bool registerFaceCascadeResources()
{
#ifdef VZ_CLASSIC_FACE_CASCADES
    // Concurrent first callers wait here for a single registration.
    static bool const registered = [] {
        initClassicFaceCascades();
        return true;
    }();
    return registered;
#else
    return false;
#endif
}

} // namespace core::video::effects
