# Reading the sound of media files ahead of playback: the decoder, its reading thread and the seekable track.
vz_add_library(vz_media_tracks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/audio_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/audio_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/async_audio_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/async_audio_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/audio_track.h
        ${CMAKE_CURRENT_LIST_DIR}/audio_track.cpp
    PUBLIC Qt5::Core vz_media
    PRIVATE vz_platform_av Threads::Threads)
