# The live object effects of the older package format and the animation script that the border and face effects
# play too.
vz_add_library(vz_effects_vzv1_effects
    SOURCES vzv1/animation.h vzv1/animation.cpp vzv1/object_placement.h vzv1/object_placement.cpp
            vzv1/animated_object_effect.h vzv1/animated_object_effect.cpp
            vzv1/simple_object_effect.h vzv1/simple_object_effect.cpp
            vzv1/object_effect.h vzv1/object_effect.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_effects_vzv1 vz_misc vz_log)
