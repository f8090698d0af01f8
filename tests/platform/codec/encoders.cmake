# The codec layer's H.264 and AAC encoders on their own.
vz_add_test(platform_codec_encoders_test LOCK media-pace CONCURRENCY SOURCES encoders_test.cpp
    LIBS vz_platform_codec_encoders Threads::Threads)
# The encoders of broadcasts, read back by ffmpeg's own parser and decoder.
vz_add_test(platform_codec_h264_encoder_test LOCK media-pace CONCURRENCY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/h264_encoder_test.cpp ${CMAKE_CURRENT_LIST_DIR}/encoder_fixtures.cpp
            ${CMAKE_CURRENT_LIST_DIR}/encoder_fixtures.h
    LIBS vz_platform_codec_encoders vz_test_support Qt5::Core Threads::Threads)
vz_add_test(platform_codec_aac_encoder_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/aac_encoder_test.cpp ${CMAKE_CURRENT_LIST_DIR}/encoder_fixtures.cpp
            ${CMAKE_CURRENT_LIST_DIR}/encoder_fixtures.h
    LIBS vz_platform_codec_encoders vz_test_support Qt5::Core)
