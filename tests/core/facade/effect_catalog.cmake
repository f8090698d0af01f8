# The effect catalogue facade on a real engine root: packs, effects, favourites, pins, an object's effect stack and
# the thumbnail reader.
vz_add_test(facade_effect_catalog_test TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_effects_stack vz_effects_model vz_effects_explorer vz_settings_types
         vz_settings vz_misc vz_log vz_test_support Qt5::Concurrent Qt5::Core Qt5::Gui Qt5::Test)
# The thumbnail reader on pool threads, also while its facade is destroyed.
vz_add_test(facade_effect_catalog_reader_test CONCURRENCY TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_fixture.h
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_reader_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_effects_stack vz_effects_model vz_effects_explorer vz_settings_types
         vz_settings vz_misc vz_log vz_test_support Qt5::Concurrent Qt5::Core Qt5::Gui Qt5::Test)
