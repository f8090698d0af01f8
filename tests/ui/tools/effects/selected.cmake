# The selected effects' rows alone, with the interface's theme on an X display of the test's own.
vz_add_test(ui_tools_effects_selected_rows_test
    SOURCES selected_rows_test.cpp
    LIBS vz_ui_tools_effects_selected_rows vz_ui_drag_and_drop vz_ui_iconed_button vz_ui_buttons vz_ui_controls
        vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
        vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons
        vz_resources_fonts vz_log vz_test_support Qt5::Widgets Qt5::Test
    XVFB
    ENV QT_FONT_DPI=72)
