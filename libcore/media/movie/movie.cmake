# The movie facade: a movie file's thumbnail and length, buffered playback of its pictures with their sound, and
# the playback clock that the sound's reader drives. Built once the picture tracks and the decoder are there.
if(TARGET vz_media_video_tracks AND TARGET vz_platform_media_decoder)
    vz_add_library(vz_movie
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/video_file_info.h
            ${CMAKE_CURRENT_LIST_DIR}/video_file_info.cpp
            ${CMAKE_CURRENT_LIST_DIR}/file_impl.h
            ${CMAKE_CURRENT_LIST_DIR}/file_impl.cpp
            ${CMAKE_CURRENT_LIST_DIR}/movie.h
            ${CMAKE_CURRENT_LIST_DIR}/movie.cpp
            ${CMAKE_CURRENT_LIST_DIR}/movie_callback.h
            ${CMAKE_CURRENT_LIST_DIR}/movie_callback.cpp
        PUBLIC Qt5::Core Qt5::Gui vz_media
        PRIVATE vz_media_tracks vz_media_video_tracks vz_platform_media_decoder vz_platform_media vz_audio_helpers)
endif()
