# The drawing tool panel on a real engine root whose live scene holds a drawing object, with a real interface
# application object for the theme and the icons, on an X display of its own. At 72 DPI a design point is a pixel.
set(vz_tools_draw_widget_test_libs vz_ui_tools_draw_widget vz_ui_tools_draw vz_ui_tools_draw_action_box
    vz_ui_tools_draw_item vz_ui_tabs vz_ui_color vz_ui_menu vz_ui_buttons vz_ui_iconed_button vz_ui_text_edits
    vz_ui_line_edit vz_ui_sliders vz_ui_check_box vz_ui_labels vz_ui_controls vz_ui_application vz_ui_settings
    vz_ui_shortcuts vz_ui_theme vz_ui_common vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_core_root vz_facades
    vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box vz_layer vz_objects
    vz_object_controller vz_paint_overlay vz_settings vz_feature vz_misc vz_log vz_test_support
    vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons Qt5::Widgets Qt5::Test)

# The panel's controls against the drawing: clicks and typing through the X server, menus looked into from their
# own loop, file dialogs answered.
vz_add_test(ui_tools_draw_widget_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp draw_widget_fixture.h
        draw_widget_test.cpp
    LIBS ${vz_tools_draw_widget_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)

# Pictures of the panel and its menus in both themes, at 100 % and at 200 %.
vz_add_test(ui_tools_draw_pictures_100_test
    SOURCES draw_pictures.h draw_pictures_100_test.cpp
    LIBS ${vz_tools_draw_widget_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_draw_pictures_200_test
    SOURCES draw_pictures_200_test.cpp
    LIBS ${vz_tools_draw_widget_test_libs}
    XVFB
    ENV QT_FONT_DPI=144)

# The panel in the real main window, with drags on the live preview read back from the composed frames.
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/draw_window)
