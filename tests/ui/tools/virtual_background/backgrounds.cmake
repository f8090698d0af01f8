# The background list's model: its order on plain entries, and its collectors, controller and selection marks on a
# real engine root over real folders, with the web API stand-in and a file server on loopback.
vz_add_test(ui_vb_backgrounds_order_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_order_test.cpp
    LIBS vz_ui_tools_vb_list_model vz_test_support Qt5::Gui Qt5::Test)
vz_add_test(ui_vb_backgrounds_list_test TIMEOUT 120
    SOURCES ${PROJECT_SOURCE_DIR}/tests/core/facade/backgrounds_fixture.h
        ${CMAKE_CURRENT_SOURCE_DIR}/counting_router.h ${CMAKE_CURRENT_SOURCE_DIR}/backgrounds_list_test.cpp
    LIBS vz_ui_tools_vb_list_model vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core
        vz_box_collection vz_box vz_layer vz_player vz_playlist vz_object_controller vz_source vz_source_info
        vz_misc vz_log vz_settings vz_resources_images vz_test_support Qt5::Gui Qt5::Test)
