# The H.264 decoding layer on streams ffmpeg makes.
vz_add_test(platform_codec_h264_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/h264_decoder_test.cpp
    LIBS vz_platform_codec_decoders vz_test_support Qt5::Core)
