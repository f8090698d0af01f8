# The playable forms of the playlist's items and the player that plays the playlist into the mix.
vz_add_library(vz_audio_sources
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/source.h ${CMAKE_CURRENT_LIST_DIR}/source.cpp
        ${CMAKE_CURRENT_LIST_DIR}/i_player.h
        ${CMAKE_CURRENT_LIST_DIR}/player.h ${CMAKE_CURRENT_LIST_DIR}/player.cpp
    PUBLIC Qt5::Core vz_audio_buffers vz_audio_helpers vz_audio_effects vz_audio_player vz_data_storing
    PRIVATE vz_media_tracks)
