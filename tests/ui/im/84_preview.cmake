# The call control bar and the call above the chat on a signed-in engine with B's call line.
set(vz_ui_im_call_widgets_test_libs vz_test_im_fixture vz_ui_im_control_panel vz_ui_iconed_button vz_ui_roll_frame
    vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_fonts vz_resources_legacy_icons vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_call_widgets_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    video_preview/call_widgets_fixture.h)
vz_add_test(ui_im_control_panel_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/control_panel_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs}
    ENV QT_FONT_DPI=72)
