# The preview's facade on a real engine root: the live frame, the live and edited scenes, the pointer.
vz_add_test(facade_preview_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/preview_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_media vz_object_controller vz_settings vz_misc vz_log vz_test_support Qt5::Core
         Qt5::Gui Qt5::Test)
