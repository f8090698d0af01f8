# The store tile, the download tile and the new-item dot with the interface's theme: their looks and what carries
# over between them, clicks with the pointer and the Ctrl key through an X server, and pictures of each state in
# both themes at 100 % and at 200 %; the new-items badge as a widget.
set(vz_tools_effects_marks_test_libs vz_ui_effects_marks vz_ui_new_item_notification vz_ui_tools_common vz_ui_buttons
    vz_ui_drop_down_button vz_ui_controls vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_effects_marks_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp marks_fixture.h marks_test.cpp
    LIBS ${vz_tools_effects_marks_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_marks_x11_test
    SOURCES marks_x11_test.cpp
    LIBS ${vz_tools_effects_marks_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_marks_pictures_100_test
    SOURCES marks_pictures.h marks_pictures_100_test.cpp
    LIBS ${vz_tools_effects_marks_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_marks_pictures_200_test
    SOURCES marks_pictures_200_test.cpp
    LIBS ${vz_tools_effects_marks_test_libs}
    ENV QT_FONT_DPI=144)
