# The titles panel on a real engine root with the interface's application object, settings and shortcut manager,
# with the built-in title packages: the list, the fold states read back with sqlite3, the shortcut pressed through
# the X server, and pictures of the panel in both themes at 100 % and at 200 %.
set(vz_titles_panel_test_libs vz_ui_tools_titles_lower_third vz_ui_tools_titles_preset_view vz_ui_settings
    vz_ui_shortcuts vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_common_helpers vz_ui_helpers
    vz_ui_types vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_video
    vz_box_collection vz_box vz_layer vz_objects vz_object_controller vz_lower_third vz_settings vz_feature vz_misc
    vz_log vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons
    Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_titles_panel_test
    SOURCES ${vz_tools_titles_interface_start} lower_third_fixture.h lower_third_widget_test.cpp
    LIBS ${vz_titles_panel_test_libs}
    XVFB
    ENV QT_FONT_DPI=72 VZ_TITLE_PACKAGES=${CMAKE_BINARY_DIR}/shared/UserAppData/lowers
    DEPENDS vz_title_packages
    TIMEOUT 120)
vz_add_test(ui_tools_titles_panel_pictures_100_test
    SOURCES ${vz_tools_titles_interface_start} lower_third_fixture.h lower_third_pictures.h
        lower_third_pictures_100_test.cpp
    LIBS ${vz_titles_panel_test_libs}
    XVFB
    ENV QT_FONT_DPI=72 VZ_TITLE_PACKAGES=${CMAKE_BINARY_DIR}/shared/UserAppData/lowers
    DEPENDS vz_title_packages
    TIMEOUT 120)
vz_add_test(ui_tools_titles_panel_pictures_200_test
    SOURCES ${vz_tools_titles_interface_start} lower_third_fixture.h lower_third_pictures.h
        lower_third_pictures_200_test.cpp
    LIBS ${vz_titles_panel_test_libs}
    XVFB
    ENV QT_FONT_DPI=144 VZ_TITLE_PACKAGES=${CMAKE_BINARY_DIR}/shared/UserAppData/lowers
    DEPENDS vz_title_packages
    TIMEOUT 120)

# The titles panel in the real main window, a program per layout.
set(vz_titles_window_test_libs vz_ui_tools_titles_lower_third vz_ui_tools_titles_preset_view vz_ui_main_window
    vz_ui_main_menu_bar vz_ui_main_header vz_ui_main_layouts vz_ui_main_menu vz_ui_properties vz_ui_profile
    vz_ui_about_dialog vz_ui_introduction vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_menu vz_ui_buttons
    vz_ui_iconed_button vz_ui_labels vz_ui_lists vz_ui_containers_controls vz_ui_controls vz_ui_settings
    vz_ui_shortcuts vz_ui_application vz_ui_theme vz_ui_svg_icon vz_ui_common vz_ui_helpers vz_ui_types vz_feature
    vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_objects
    vz_object_controller vz_lower_third vz_settings vz_media vz_metrics vz_network vz_misc vz_log vz_test_support
    vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_resources_images Qt5::Widgets Qt5::Test)
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/titles_window)
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/titles_window_lite)
