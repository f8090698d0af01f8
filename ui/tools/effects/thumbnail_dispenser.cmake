# The effects' thumbnails at the sizes the panel's views ask for, loaded on the thread pool and cached.
set(vz_tools_effects_thumbnails_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_effects_thumbnails
    SOURCES ${vz_tools_effects_thumbnails_dir}/thumbnail_dispenser.h
        ${vz_tools_effects_thumbnails_dir}/thumbnail_dispenser.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_settings_types
    PRIVATE Qt5::Concurrent)
