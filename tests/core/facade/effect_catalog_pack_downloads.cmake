# Pack downloads through the effect catalogue facade, from a Python HTTP server on 127.0.0.1 standing for the store.
vz_add_test(facade_effect_catalog_pack_downloads_test TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_pack_server.h
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_catalog_pack_downloads_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_effects_stack vz_effects_model vz_effects_explorer vz_effects_downloads
         vz_settings_types vz_settings vz_misc vz_log vz_test_support Qt5::Concurrent Qt5::Core Qt5::Gui Qt5::Test)
