# A text object's words, look and ticker through the objects facade, with their reports.
vz_add_test(facade_objects_text_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_text_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_text vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
