# The GIF back end on real files, read back by ImageMagick; its worker thread runs under ThreadSanitizer too.
vz_add_test(gif_recorder_test LOCK media-pace CONCURRENCY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_custom_render_test.cpp
    LIBS vz_gif_recorder vz_sample_sender vz_media vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
