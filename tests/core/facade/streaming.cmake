# The streaming facade on a real engine root: the services' accounts over the broadcast manager's wrappers, the
# stored stream descriptions, and the editors' requests answered by the web API stand-in on 127.0.0.1.
vz_add_test(streaming_facade_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/streaming_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_broadcast_manager vz_web_api vz_settings
        vz_misc vz_log vz_test_support Qt5::Gui Qt5::Test)
