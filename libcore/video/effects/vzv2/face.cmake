# The vzv2 picture that follows the eyes, and what the face masks of vzv2 packages read from their packages: the
# face keys of "properties.json", the mask picture and the sprite-sheet animation of the mask.
vz_add_library(vz_effects_vzv2_face
    SOURCES vzv2/face/face_keys.h vzv2/face/face_keys.cpp
            vzv2/face/atlas_animation_delegate.h vzv2/face/atlas_animation_delegate.cpp
            vzv2/face/face_effect.h vzv2/face/face_effect.cpp
    PUBLIC vz_effects_model vz_effects_face PkgConfig::VZ_EFFECTS_JSONCPP Qt5::Core Qt5::Gui
    PRIVATE vz_effects_files vz_effects_context vz_log)
target_include_directories(vz_effects_vzv2_face SYSTEM PRIVATE ${VZ_RAPIDJSON_INCLUDE_DIR})
