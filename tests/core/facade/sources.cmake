# The sources' facade and the placing of sources on a layer, over a real engine root.
vz_add_test(sources_facade_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sources_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
