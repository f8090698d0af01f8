# Writing QuickTime movies with FFmpeg, from the H.264 and AAC encoders of platform/codec, behind an interface that
# shows no FFmpeg type.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_MOVIE REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
vz_add_library(vz_platform_movie_writer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_writer.h ${CMAKE_CURRENT_LIST_DIR}/movie_writer.cpp
    PRIVATE PkgConfig::VZ_FFMPEG_MOVIE vz_platform_ffmpeg vz_platform_codec_encoders)
