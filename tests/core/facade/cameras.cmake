# The cameras' facade over a real engine root and the synthetic cameras of the capture layer.
vz_add_test(facade_cameras_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cameras_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_camera_hub vz_platform_capture vz_settings
         vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
