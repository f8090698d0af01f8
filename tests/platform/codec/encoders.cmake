# The codec layer's H.264 and AAC encoders on their own.
vz_add_test(platform_codec_encoders_test LOCK media-pace CONCURRENCY SOURCES encoders_test.cpp
    LIBS vz_platform_codec_encoders Threads::Threads)
