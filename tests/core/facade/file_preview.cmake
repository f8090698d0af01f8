# The file preview's facade over a private sound server: hostile files, a picture, and a counter movie with a tone
# made by ffmpeg, whose sound is recorded from the test speakers.
vz_add_test(facade_file_preview_test LOCK media-pace TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/file_preview_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/file_preview_media.h
    LIBS vz_facade_file_preview vz_misc vz_log vz_test_support Qt5::Gui Qt5::Test)
