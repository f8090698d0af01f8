# The strip window and its tab strip on an X display of their own, around a real engine root: docking, sliding,
# dragging, the stored place, the live window's first place; and Overlay Mode entered from the whole main window and
# left by the strip's button.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_VIDEO_OVERLAY_STRIP_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
set(vz_video_overlay_strip_test_libs vz_ui_video_overlay vz_ui_video_overlay_buttons vz_ui_video_overlay_lists
    vz_ui_video_overlay_live vz_ui_popups vz_ui_controls vz_ui_app_settings vz_ui_shortcuts vz_ui_application
    vz_ui_theme vz_ui_svg_icon vz_ui_common vz_ui_helpers vz_ui_types vz_core_root vz_facades vz_virtual_device
    vz_core_video_driver vz_video_core vz_settings vz_feature vz_media vz_metrics vz_misc vz_log vz_test_support
    vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons
    PkgConfig::VZ_UI_VIDEO_OVERLAY_STRIP_TEST_XCB Qt5::Widgets Qt5::Test)
vz_add_test(ui_dialogs_video_overlay_strip_test XVFB
    SOURCES strip_test.cpp strip_fixture.h ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    LIBS ${vz_video_overlay_strip_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_dialogs_video_overlay_strip_mode_test XVFB
    SOURCES strip_mode_test.cpp ${PROJECT_SOURCE_DIR}/tests/ui/main/window/window_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/common/dialog_fixture.h
    LIBS ${vz_video_overlay_strip_test_libs} vz_ui_main_window vz_ui_main_menu_bar vz_ui_main_header
        vz_ui_main_layouts vz_ui_profile vz_ui_about_dialog vz_ui_introduction vz_ui_common_dialogs vz_ui_dialogs
        vz_ui_main vz_ui_buttons vz_ui_iconed_button vz_ui_labels vz_ui_lists vz_ui_containers_controls vz_network
    ENV QT_FONT_DPI=72)
# Pictures of the strip collapsed, revealed and with each list open, in both themes, at 100 % and at 200 %.
vz_add_test(ui_dialogs_video_overlay_strip_pictures_100_test
    SOURCES strip_pictures_100_test.cpp strip_pictures.h
        ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    LIBS ${vz_video_overlay_strip_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_dialogs_video_overlay_strip_pictures_200_test
    SOURCES strip_pictures_200_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    LIBS ${vz_video_overlay_strip_test_libs}
    ENV QT_FONT_DPI=144)
# A screen removed under the strip, told to the offscreen platform as a platform plug-in tells Qt.
vz_add_test(ui_dialogs_video_overlay_strip_screens_test
    SOURCES strip_screens_test.cpp ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    LIBS ${vz_video_overlay_strip_test_libs} Qt5::GuiPrivate
    ENV QT_FONT_DPI=72)
