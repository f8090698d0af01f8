# The incoming-call popup on its own: its window, buttons, names and animation; dragged through an X display with
# a compositing manager; pictures of its states in both themes at 100 % and 200 %.
set(vz_im_popup_test_libs vz_ui_im_incoming_call vz_ui_svg_icon vz_ui_controls vz_ui_iconed_button vz_ui_application vz_ui_theme
    vz_ui_translucency vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_test_support Qt5::Widgets
    Qt5::Test)
vz_add_test(ui_im_incoming_call_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp notify/popup_fixture.h
        notify/incoming_call_popup_test.cpp
    LIBS ${vz_im_popup_test_libs}
    ENV QT_FONT_DPI=72)

# The message notifications on a real engine signed in against the stand-ins, through a private session bus to the
# recording notification server.
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus)
vz_add_test(ui_im_notifications_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp notify/notifications_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/platform/notifications/notification_bus.h
    LIBS vz_ui_im_notifications vz_test_im_fixture vz_ui_notifications vz_platform_desktop vz_ui_svg_icon
        vz_ui_application vz_ui_theme vz_resources_themes vz_resources_legacy_icons vz_resources_fonts Qt5::DBus
        Qt5::Test
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_incoming_call_x11_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp notify/popup_fixture.h
        notify/incoming_call_x11_test.cpp
    LIBS ${vz_im_popup_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_incoming_call_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp notify/popup_fixture.h
        notify/popup_pictures.h notify/popup_pictures_100_test.cpp
    LIBS ${vz_im_popup_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_incoming_call_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp notify/popup_fixture.h
        notify/popup_pictures.h notify/popup_pictures_200_test.cpp
    LIBS ${vz_im_popup_test_libs}
    ENV QT_FONT_DPI=144)
