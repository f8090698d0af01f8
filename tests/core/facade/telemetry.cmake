# The telemetry facade on a real engine root: sampling on and off, the samples' figures against the engine's.
vz_add_test(facade_telemetry_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/telemetry_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_telemetry vz_settings vz_misc vz_log
         vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
