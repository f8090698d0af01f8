# The live effects of the older package format (objects, borders, face accessories), the animation script they
# play, and the function that builds the right one for a package.
vz_add_library(vz_effects_vzv1_effects
    SOURCES vzv1/animation.h vzv1/animation.cpp vzv1/object_placement.h vzv1/object_placement.cpp
            vzv1/animated_object_effect.h vzv1/animated_object_effect.cpp
            vzv1/simple_object_effect.h vzv1/simple_object_effect.cpp
            vzv1/object_effect.h vzv1/object_effect.cpp
            vzv1/border_effect.h vzv1/border_effect.cpp vzv1/face_effect.h vzv1/face_effect.cpp
            vzv1/instantiate.h vzv1/instantiate.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_effects_vzv1 vz_effects_context vz_effects_face vz_misc vz_log)
