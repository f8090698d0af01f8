# The messaging tests' engine: a root with its facades signed in to the web API and messaging stand-ins, B and a
# contact of every status listed; the tests of every messaging widget link it.
vz_add_library(vz_test_im_fixture
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/messaging_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/messaging_fixture.cpp
        ${PROJECT_SOURCE_DIR}/tests/libcore/network/webSocket/messaging_server.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/network/webSocket/messaging_server.cpp
    PUBLIC vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_box_collection
        vz_box vz_layer vz_player vz_playlist vz_source vz_source_info vz_objects vz_object_controller vz_camera_hub
        vz_platform_capture vz_video_call_factory vz_im_core vz_im vz_web_api vz_web_socket vz_network vz_settings
        vz_feature vz_misc vz_log vz_test_support Qt5::Network Qt5::Widgets Qt5::Test)

# The fixture itself: signed in with its contacts, B's pushes, history pages, sends, the socket's drop and B's call.
vz_add_test(ui_im_fixture_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp layout/fixture_test.cpp
    LIBS vz_test_im_fixture
    ENV QT_FONT_DPI=72)
