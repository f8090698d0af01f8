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

# The messaging window's content laid out as its main widget lays it out, on the signed-in engine: a click on B
# opens its history, Enter sends through the facade to the stand-in, B's new message brings B to the top; and
# pictures of the whole layout in both themes at 100 % and 200 %.
set(vz_ui_im_layout_test_libs vz_test_im_fixture vz_ui_im_chat vz_ui_im_chat_input vz_ui_im_top_panel
    vz_ui_im_contact_bar vz_ui_im_contacts vz_ui_im_messages vz_ui_im_widgets vz_ui_buttons vz_ui_controls
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_fonts vz_resources_legacy_icons vz_resources_images vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_layout_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    layout/messaging_layout.h layout/layout_fixture.h)
vz_add_test(ui_im_layout_test
    SOURCES ${vz_ui_im_layout_test_sources} layout/layout_test.cpp
    LIBS ${vz_ui_im_layout_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_layout_pictures_test
    SOURCES ${vz_ui_im_layout_test_sources} layout/layout_pictures_test.cpp
    LIBS ${vz_ui_im_layout_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_layout_pictures_200_test
    SOURCES ${vz_ui_im_layout_test_sources} layout/layout_pictures_200_test.cpp
    LIBS ${vz_ui_im_layout_test_libs}
    ENV QT_FONT_DPI=144)
