# Reading the sound of media files ahead of playback: the decoder, its reading thread and the seekable track.
file(GLOB vz_media_tracks_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
vz_add_library(vz_media_tracks
    SOURCES ${vz_media_tracks_sources}
    PUBLIC Qt5::Core vz_media
    PRIVATE vz_platform_av Threads::Threads)
