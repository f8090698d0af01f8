# The compatible-applications tab below a title bar on an X display of its own, against connect_page_server.py on
# loopback as the web site (the VZ_WEB_SITE override), the desktop's opener replaced by a recording xdg-open: the
# browser made at the first show only, its log records, the title, a stored string read by another process, the
# links that leave the page. Pictures of its states in both themes at 100 % and at 200 %.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebKitWidgets Network)
set(vz_compatible_apps_test_libs vz_ui_rtmp_connect_compatible_apps vz_ui_connect_tab vz_ui_common_dialogs vz_ui_busy
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_log vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_test_support Qt5::WebKitWidgets Qt5::Network Qt5::Widgets Qt5::Test)
set(vz_compatible_apps_start ${PROJECT_SOURCE_DIR}/tests/ui/connect_tab/connect_tab_start.cpp)
vz_add_test(ui_dialogs_rtmp_connect_compatible_apps_test
    SOURCES ${vz_compatible_apps_start} compatible_apps_fixture.h compatible_apps_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/connect_tab/connect_site.h
    LIBS ${vz_compatible_apps_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_dialogs_rtmp_connect_compatible_apps_pictures_100_test
    SOURCES compatible_apps_pictures.h compatible_apps_pictures_100_test.cpp
    LIBS ${vz_compatible_apps_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_dialogs_rtmp_connect_compatible_apps_pictures_200_test
    SOURCES compatible_apps_pictures_200_test.cpp
    LIBS ${vz_compatible_apps_test_libs}
    XVFB
    ENV QT_FONT_DPI=144)
