# The objects facade on a real engine root: the selection as plain values, the overlay objects by ID, the layer's
# tool and the placing of a text.
vz_add_test(facade_objects_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_layer_tool_selection vz_mouse vz_objects vz_object_controller vz_audio_microphones vz_media_microphones
         vz_audio_sources vz_lower_third vz_effects_stack vz_effects_model vz_paint_overlay vz_time vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
# The report of an effect stack's effects, which the tool strip's mark follows.
vz_add_test(facade_objects_effects_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_effects_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_effects_stack vz_effects_model vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
# The time object's clock, timer and stopwatch by ID, for the time panel.
vz_add_test(facade_objects_time_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_time_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_time vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
