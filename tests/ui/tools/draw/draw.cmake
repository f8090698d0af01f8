# The drawing panel's presenter between a recording view and a real drawing object of the live scene, with the
# drawing tools, pen styles, stamps, recent pictures and blur areas of a real engine root.
vz_add_test(ui_tools_draw_presenter_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp draw_presenter_test.cpp
    LIBS vz_ui_tools_draw vz_ui_application vz_ui_settings vz_ui_shortcuts vz_ui_theme vz_ui_common
        vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_core_root vz_facades vz_virtual_device vz_core_video_driver
        vz_video_core vz_video vz_box_collection vz_box vz_layer vz_objects vz_object_controller vz_paint_overlay
        vz_settings vz_feature vz_misc vz_log vz_test_support vz_resources_themes vz_resources_fonts
        vz_resources_images vz_resources_legacy_icons Qt5::Widgets Qt5::Test
    XVFB
    ENV QT_FONT_DPI=72)
