# A drawing object's steps and pictures, the drawing tools, stamps, pen styles, recent pictures and blur areas
# through the objects facade, for the drawing panel.
vz_add_test(facade_objects_paint_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_paint_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_paint_overlay vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
