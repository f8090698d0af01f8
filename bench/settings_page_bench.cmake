# A plain timing program: 200 characters typed into the Network view's proxy address field, each stored, against a
# plain QLineEdit that stores nothing (per-key p99, the longest interface stall), and building the settings page with
# its views against a plain Qt tree of as many labels, boxes, lists and fields; runs offscreen or on a display.
add_executable(vz_settings_page_bench settings_page_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_settings_page_bench PRIVATE vz_base vz_ui_settings_page vz_ui_settings_virtual_webcams
    vz_ui_settings_account vz_ui_line_edit vz_ui_check_box vz_ui_combo_box vz_ui_dark_mode_switcher
    vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_settings vz_ui_shortcuts vz_ui_buttons vz_ui_popups
    vz_ui_controls vz_ui_application vz_ui_svg_icon vz_ui_theme vz_ui_common vz_ui_common_helpers vz_ui_helpers
    vz_ui_types vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_video
    vz_box_collection vz_box vz_layer vz_player vz_playlist vz_source_info vz_object_controller vz_settings vz_feature
    vz_misc vz_log vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images
    vz_resources_legacy_icons Qt5::Widgets Qt5::Test)
