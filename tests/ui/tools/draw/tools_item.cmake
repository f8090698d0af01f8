# The drawing panel's tools items on a real interface application object for the theme and the icons, with the
# pointer and keys of an X display of their own. At 72 DPI a design point is a pixel.
set(vz_tools_item_test_libs vz_ui_tools_draw_item vz_ui_iconed_button vz_ui_controls vz_ui_application
    vz_ui_settings vz_ui_theme vz_ui_svg_icon vz_ui_common vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_feature
    vz_misc vz_log vz_test_support vz_resources_themes vz_resources_legacy_icons Qt5::Svg Qt5::Widgets Qt5::Test)

# Clicks, keys and the pointer over the item; where its pictures land.
vz_add_test(ui_tools_draw_item_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp tools_item_fixture.h
        tools_item_test.cpp
    LIBS vz_ui_tools_draw_action_box vz_ui_buttons vz_ui_scrolling vz_ui_menu ${vz_tools_item_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)

# Pictures of the items' states in both themes, at 100 % and at 200 %.
vz_add_test(ui_tools_draw_item_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp tools_item_pictures.h
        tools_item_pictures_100_test.cpp
    LIBS vz_ui_tools_draw_action_box vz_ui_buttons vz_ui_scrolling vz_ui_menu ${vz_tools_item_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_draw_item_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        tools_item_pictures_200_test.cpp
    LIBS vz_ui_tools_draw_action_box vz_ui_buttons vz_ui_scrolling vz_ui_menu ${vz_tools_item_test_libs}
    XVFB
    ENV QT_FONT_DPI=144)
