# The stream player of the web-video source: a stream address read by the platform decoder on a thread of its own,
# played on the player's own clock, its sound through the audio tap registry.
vz_add_library(vz_media_movie_player
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/movie_player.h
        ${CMAKE_CURRENT_LIST_DIR}/movie_player_p.h
        ${CMAKE_CURRENT_LIST_DIR}/movie_player.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mp_timer_thread.h
        ${CMAKE_CURRENT_LIST_DIR}/mp_timer_thread.cpp
        ${CMAKE_CURRENT_LIST_DIR}/audio_tap_manager.h
        ${CMAKE_CURRENT_LIST_DIR}/audio_tap_manager.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_media vz_audio_helpers
    PRIVATE vz_platform_media_decoder vz_render vz_network vz_log Threads::Threads)
