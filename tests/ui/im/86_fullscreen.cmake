# The call window of B's call on the signed-in engine: one window per call line, the own picture only while the
# window is large enough, full screen by double click and the full-screen key, closing that keeps the call; under
# openbox its frame, its raise and the whole screen in full screen; pictures of each state in both themes at 100 %
# and 200 %.
set(vz_ui_im_fullscreen_test_libs vz_ui_im_fullscreen vz_ui_im_renderer vz_ui_im_control_panel vz_test_im_fixture
    vz_ui_window vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_fonts vz_resources_legacy_icons vz_resources_images vz_test_support Qt5::Widgets
    Qt5::Test)
set(vz_ui_im_fullscreen_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    fullscreen/fullscreen_fixture.h)
vz_add_test(ui_im_fullscreen_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_window_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=72)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_IM_FULLSCREEN_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
vz_add_test(ui_im_fullscreen_x11_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_x11_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs} PkgConfig::VZ_UI_IM_FULLSCREEN_TEST_XCB
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_fullscreen_pictures_100_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_pictures.h
        fullscreen/fullscreen_pictures_100_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_fullscreen_pictures_200_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_pictures.h
        fullscreen/fullscreen_pictures_200_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=144)
