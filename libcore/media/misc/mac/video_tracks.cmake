# Reading the pictures of movie files ahead of playback: the decoder, its reading thread and the seekable track.
vz_add_library(vz_media_video_tracks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/video_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/video_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/async_video_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/async_video_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/video_track.h
        ${CMAKE_CURRENT_LIST_DIR}/video_track.cpp
    PUBLIC Qt5::Core vz_media
    PRIVATE vz_platform_media_decoder vz_platform_media vz_render vz_misc vz_log Threads::Threads)
