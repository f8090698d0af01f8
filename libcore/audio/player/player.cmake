# The playlist of the background music, its items and its M3U file form.
vz_add_library(vz_audio_player
    SOURCES player/source_info.h player/source_info.cpp player/playlist.h player/playlist.cpp
            helpers/m3u.h helpers/m3u.cpp
    PUBLIC Qt5::Core vz_data_storing
    PRIVATE vz_misc vz_platform_av)
