# The drawing panel's action box: its grid of tools items, the add button, the clicks it reports, on an X display of
# its own. At 72 DPI a design point is a pixel.
vz_add_test(ui_tools_draw_action_box_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp tools_item_fixture.h
        action_box_test.cpp
    LIBS vz_ui_tools_draw_action_box vz_ui_buttons vz_ui_scrolling vz_ui_menu ${vz_tools_item_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
