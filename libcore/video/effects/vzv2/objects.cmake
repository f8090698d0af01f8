# The frames of animated GIF and WebP pictures, timed by their own delays; the object effects of every package
# format draw them.
vz_add_library(vz_effects_animation
    SOURCES vzv2/objects/gif_animation.h vzv2/objects/gif_animation.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_log)

# The still, full-frame, animated and lower-third pictures of vzv2 packages.
vz_add_library(vz_effects_vzv2_objects
    SOURCES vzv2/objects/package_members.h vzv2/objects/package_members.cpp
            vzv2/objects/object_effect.h vzv2/objects/object_effect.cpp
            vzv2/objects/animated_object_effect.h vzv2/objects/animated_object_effect.cpp
            vzv2/objects/lower_third_effect.h vzv2/objects/lower_third_effect.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_effects_files vz_effects_animation vz_misc)
target_include_directories(vz_effects_vzv2_objects SYSTEM PRIVATE ${VZ_RAPIDJSON_INCLUDE_DIR})
