# The conversation pane: the input bar with its text edit.
set(vz_ui_im_chat_test_libs vz_ui_im_chat_input vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common
    vz_ui_svg_icon vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_legacy_icons
    vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_chat_input_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp chat/chat_input_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=72)
