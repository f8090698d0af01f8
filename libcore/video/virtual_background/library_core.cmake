# The thumbnails of the background library and the library's root, which owns and wires all its parts; built
# once the movie playback (for video frames) is there.
if(TARGET vz_movie)
    vz_add_library(vz_background_thumbnails
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumbnail_manager.h ${CMAKE_CURRENT_LIST_DIR}/thumbnail_manager.cpp
        PUBLIC vz_background_library Qt5::Core Qt5::Gui
        PRIVATE vz_movie vz_misc vz_network vz_log)

    vz_add_library(vz_virtual_background_core
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/i_core.h ${CMAKE_CURRENT_LIST_DIR}/core.h ${CMAKE_CURRENT_LIST_DIR}/core.cpp
        PUBLIC vz_data_storing Qt5::Core
        PRIVATE vz_background_thumbnails vz_background_library vz_background_favorites)
endif()
