# The background library's facade: local backgrounds in real folders, downloads from a file server and the offered
# list from the web API stand-in on loopback, favourites in the settings store, thumbnails, on a real engine root.
vz_add_test(backgrounds_facade_test TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_misc vz_log
        vz_test_support Qt5::Gui Qt5::Concurrent Qt5::Test)
# Where its threads meet: imports from pool threads while the interface thread reads the library.
vz_add_test(backgrounds_facade_threads_test CONCURRENCY TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_threads_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_misc vz_log
        vz_test_support Qt5::Gui Qt5::Concurrent Qt5::Test)
