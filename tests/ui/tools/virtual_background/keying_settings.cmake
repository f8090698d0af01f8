# The keying and matting settings widgets: the HSL key curve editor, the chroma-key set-up row and settings, and the
# portrait-matting settings, each driven by the pointer on the offscreen screen with the interface's theme. At 72
# DPI a design point is a pixel.
set(vz_vb_keying_test_libs vz_ui_tools_vb_hsl_editor vz_ui_tools_vb_chromakey_settings
    vz_ui_tools_vb_portrait_matting_settings vz_ui_tools_common vz_ui_combo_box vz_ui_combo_box_list vz_ui_buttons
    vz_ui_check_box vz_ui_sliders vz_ui_controls vz_ui_popups vz_ui_application vz_ui_theme vz_ui_common
    vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_feature
    vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_test_support Qt5::Widgets Qt5::Test)
set(vz_vb_keying_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
vz_add_test(ui_tools_vb_hsl_editor_test
    SOURCES ${vz_vb_keying_start} keying_settings_fixture.h hsl_editor_test.cpp
    LIBS ${vz_vb_keying_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_chromakey_settings_test
    SOURCES ${vz_vb_keying_start} keying_settings_fixture.h chromakey_settings_test.cpp
    LIBS ${vz_vb_keying_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_portrait_matting_settings_test
    SOURCES ${vz_vb_keying_start} keying_settings_fixture.h portrait_matting_settings_test.cpp
    LIBS ${vz_vb_keying_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of each widget's states in both themes, at 100 % and at 200 %.
vz_add_test(ui_tools_vb_keying_settings_pictures_100_test
    SOURCES ${vz_vb_keying_start} keying_settings_fixture.h keying_settings_pictures.h
        keying_settings_pictures_100_test.cpp
    LIBS ${vz_vb_keying_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_keying_settings_pictures_200_test
    SOURCES ${vz_vb_keying_start} keying_settings_fixture.h keying_settings_pictures.h
        keying_settings_pictures_200_test.cpp
    LIBS ${vz_vb_keying_test_libs}
    ENV QT_FONT_DPI=144)
