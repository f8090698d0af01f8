# The live effects of vze files: animated pictures placed on the box and pictures laid over the face. They need the
# container's reader and the face tracker.
if(TARGET vz_effects_vze AND TARGET vz_effects_face)
    vz_add_library(vz_effects_vze_effects
        SOURCES vze/instantiate.h vze/instantiate.cpp vze/object_effect.h vze/object_effect.cpp
                vze/face_effect.h vze/face_effect.cpp vze/effect_pictures.h vze/effect_pictures.cpp
        PUBLIC vz_effects_model vz_effects_vze Qt5::Core Qt5::Gui
        PRIVATE vz_effects_context vz_effects_face)
endif()
