# The move-effects page and its window over a real engine root and the panel's manager: the page's columns,
# selection, counts and moves with the catalogue changing under it, the window shown over a main window, the page
# and the browser's move control used through an X server, and pictures of the page in both themes at 100 % and
# 200 %.
set(vz_tools_effects_move_test_libs vz_ui_dialogs_move_effects ${vz_tools_effects_browser_test_libs}
    vz_ui_combo_box vz_ui_combo_box_list vz_ui_labels vz_ui_dialogs)
vz_add_test(ui_tools_effects_move_test
    SOURCES move_effects_fixture.h move_effects_test.cpp
    LIBS ${vz_tools_effects_move_test_libs}
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_move_x11_test
    SOURCES move_effects_x11_test.cpp
    LIBS ${vz_tools_effects_move_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_move_pictures_100_test
    SOURCES move_effects_pictures.h move_effects_pictures_100_test.cpp
    LIBS ${vz_tools_effects_move_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_move_pictures_200_test
    SOURCES move_effects_pictures_200_test.cpp
    LIBS ${vz_tools_effects_move_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=144)
