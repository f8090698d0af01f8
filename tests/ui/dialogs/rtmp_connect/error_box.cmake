# The streaming error box over a main window on the offscreen screen: its message, its link for web pages only and
# its buttons; its pictures in both themes at 100 % and at 200 %.
set(vz_rtmp_error_libs vz_ui_rtmp_connect_error vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_buttons
    vz_ui_iconed_button vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature
    vz_misc vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_resources_images Qt5::Widgets
    Qt5::Test)
vz_add_test(ui_rtmp_connect_error_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/error_box_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    LIBS ${vz_rtmp_error_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_error_pictures_100_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/error_pictures_100_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/error_pictures.h
    LIBS ${vz_rtmp_error_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_error_pictures_200_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/error_pictures_200_test.cpp
    LIBS ${vz_rtmp_error_libs}
    ENV QT_FONT_DPI=144)

# The live view's video panel on a real engine root showing the box when the web API stand-in fails a service's
# ingest lookup; a click on the link reaches the test's browser, on an X display of its own.
if(TARGET vz_ui_video_extras)
    vz_add_test(ui_rtmp_connect_error_live_test
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/error_live_test.cpp
        LIBS ${vz_rtmp_error_libs} vz_ui_video_panel vz_ui_video_extras vz_ui_tabs vz_ui_menu vz_ui_settings
            vz_ui_app_settings vz_ui_shortcuts vz_ui_shortcut_controllers vz_core_root vz_facades vz_virtual_device
            vz_core_video_driver vz_video_core vz_video vz_broadcast_manager vz_web_api vz_settings vz_log
            vz_test_support
        XVFB
        ENV QT_FONT_DPI=72)
endif()
