# The streaming dialog from a person's side, end to end: descriptions saved on its page and sent with the stream
# request to the web API stand-in, the thumbnail's upload, the sign-ins' and custom server's secrets kept out of the
# settings file, the logs and the output, and the streaming settings' bit rates in nginx's recording.
vz_add_test(ui_rtmp_connect_end_to_end_test LOCK media-pace TIMEOUT 180 MOC
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp connect_dialog_fixture.h
        connect_dialog_broadcast_fixture.h rows_feed.h rows_browser.h end_to_end_test.cpp
    LIBS vz_ui_rtmp_connect_dialog vz_ui_settings_page vz_ui_settings_codec vz_ui_common_dialogs vz_ui_dialogs
        vz_ui_main vz_ui_tabs vz_ui_buttons vz_ui_iconed_button vz_ui_line_edit vz_ui_controls vz_ui_application
        vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_misc vz_resources_themes vz_resources_fonts
        vz_resources_images vz_resources_legacy_icons vz_facades vz_core_root vz_virtual_device vz_core_video_driver
        vz_video_core vz_broadcast_manager vz_settings vz_sample_sender vz_rtmp vz_web_api vz_test_support
        Qt5::Widgets Qt5::Test
    ENV QT_FONT_DPI=72)
