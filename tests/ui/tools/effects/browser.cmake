# The effects browser over a real engine root and the panel's manager: its presenter through the real pane (packs,
# searches, favourites, a pack's grid, clicks on tiles, new-item marks, imports), the pane through an X server, and
# pictures of its pages in both themes at 100 % and 200 %.
set(vz_tools_effects_browser_test_libs vz_ui_tools_effects_browser vz_ui_tools_effects_browser_presenter
    vz_ui_tools_effects_pack_list_presenter vz_ui_tools_effects_pack_list vz_ui_tools_effects_grid
    vz_ui_tools_effects_tile vz_ui_tools_effects_manager vz_ui_common_dialogs vz_ui_dialogs vz_ui_main
    vz_ui_shortcuts vz_resources_images vz_ui_tools_effects_models vz_ui_effects_thumbnails vz_ui_effects_marks
    vz_ui_settings vz_ui_tools_common vz_ui_line_edit vz_ui_menu vz_ui_scrolling vz_ui_iconed_button vz_ui_buttons
    vz_ui_controls vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core
    vz_box_collection vz_box vz_layer vz_objects vz_object_controller vz_effects_stack vz_effects_model
    vz_effects_explorer vz_settings_types vz_settings vz_misc vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_effects_browser_test
    SOURCES browser_fixture.h browser_test.cpp
    LIBS ${vz_tools_effects_browser_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_browser_x11_test
    SOURCES browser_fixture.h browser_x11_test.cpp
    LIBS ${vz_tools_effects_browser_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_browser_pictures_100_test
    SOURCES browser_pictures.h browser_pictures_100_test.cpp
    LIBS ${vz_tools_effects_browser_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_browser_pictures_200_test
    SOURCES browser_pictures_200_test.cpp
    LIBS ${vz_tools_effects_browser_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=144)
vz_add_test(ui_tools_effects_browser_downloads_test
    SOURCES browser_fixture.h browser_downloads_test.cpp ${PROJECT_SOURCE_DIR}/tests/core/facade/effect_pack_server.h
    LIBS ${vz_tools_effects_browser_test_libs} vz_effects_downloads
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
