# The background library's thumbnails and list view on the offscreen screen with the interface's theme, over entries
# that hold their data and a controller that records the clicks; pictures of a list in both themes at 100 % and
# 200 %.
set(vz_vb_thumbnails_test_libs vz_ui_tools_vb_list_view vz_ui_tools_vb_thumbnails vz_ui_tools_vb_list_interfaces
    vz_ui_tools_common vz_ui_flow_layouts vz_ui_progress vz_ui_buttons vz_ui_iconed_button vz_ui_controls
    vz_ui_popups vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_helpers
    vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_log vz_test_support
    Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_vb_thumbnails_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnails_fixture.h
        thumbnails_test.cpp list_view_test.cpp
    LIBS ${vz_vb_thumbnails_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_thumbnails_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnails_fixture.h
        thumbnails_pictures.h thumbnails_pictures_100_test.cpp
    LIBS ${vz_vb_thumbnails_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_thumbnails_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnails_fixture.h
        thumbnails_pictures.h thumbnails_pictures_200_test.cpp
    LIBS ${vz_vb_thumbnails_test_libs}
    ENV QT_FONT_DPI=144)
vz_add_test(ui_tools_vb_thumbnails_x11_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnails_fixture.h
        thumbnails_x11_test.cpp
    LIBS ${vz_vb_thumbnails_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
