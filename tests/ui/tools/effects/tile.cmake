# The effect tile with the interface's theme: its painting, overlays, cut names and rename in place; clicks, the
# Ctrl key, the pointer's hover and typing through an X server; pictures of its states in both themes at 100 % and
# at 200 %.
set(vz_tools_effects_tile_test_libs vz_ui_tools_effects_tile vz_ui_tools_effects_sizes ${vz_tools_effects_marks_test_libs}
    vz_ui_iconed_button vz_ui_line_edit)
vz_add_test(ui_tools_effects_tile_test
    SOURCES marks_fixture.h tile_test.cpp
    LIBS ${vz_tools_effects_tile_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_tile_x11_test
    SOURCES tile_x11_test.cpp
    LIBS ${vz_tools_effects_tile_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
