# The favourite backgrounds, kept in the settings store.
vz_add_library(vz_background_favorites
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/i_favourite_backgrounds.h
        ${CMAKE_CURRENT_LIST_DIR}/favourite_backgrounds.h
        ${CMAKE_CURRENT_LIST_DIR}/favourite_backgrounds.cpp
    PUBLIC vz_data_storing Qt5::Core
    PRIVATE vz_log)

# The virtual backgrounds of every layer, for observers across the program.
vz_add_library(vz_virtual_background_register
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/instance_register.h ${CMAKE_CURRENT_LIST_DIR}/instance_register.cpp
    PUBLIC vz_virtual_background Qt5::Core)

# The still picture or looping silent movie shown behind a layer whose background is replaced; built once the
# movie playback is there.
if(TARGET vz_movie)
    vz_add_library(vz_background_video_source
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_source.h ${CMAKE_CURRENT_LIST_DIR}/video_source.cpp
        PUBLIC vz_media Qt5::Core
        PRIVATE vz_movie vz_render vz_paint vz_misc vz_log Qt5::Gui)
endif()
