# The frames of animated GIF and WebP pictures, timed by their own delays; the object effects of every package
# format draw them.
vz_add_library(vz_effects_animation
    SOURCES vzv2/objects/gif_animation.h vzv2/objects/gif_animation.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_log)
