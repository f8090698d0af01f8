# The Facebook and Twitch editors, the game field and the ingest server box on a real engine root, against the web
# API stand-in, typed into and clicked as a person does; at 72 DPI a design point is a pixel.
set(vz_fb_tw_test_libs vz_ui_rtmp_connect_facebook_twitch vz_ui_combo_box vz_ui_autofill vz_ui_line_edit
    vz_ui_text_edits vz_ui_controls vz_ui_application vz_ui_theme vz_ui_svg_icon vz_ui_common vz_ui_helpers
    vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons vz_facades
    vz_core_root vz_virtual_device vz_core_video_driver vz_settings vz_misc vz_network vz_web_api vz_log
    vz_test_support Qt5::Widgets Qt5::Test)
set(vz_fb_tw_test_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
vz_add_test(ui_rtmp_connect_facebook_editor_test
    SOURCES ${vz_fb_tw_test_start} facebook_twitch_fixture.h facebook_edit_widget_test.cpp
    LIBS ${vz_fb_tw_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_twitch_editor_test
    SOURCES ${vz_fb_tw_test_start} facebook_twitch_fixture.h twitch_edit_widget_test.cpp twitch_server_box_test.cpp
        twitch_game_line_edit_test.cpp
    LIBS ${vz_fb_tw_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of both editors in their states, in both themes, at 100 % and at 200 %.
vz_add_test(ui_rtmp_connect_facebook_twitch_pictures_100_test
    SOURCES ${vz_fb_tw_test_start} facebook_twitch_pictures.h facebook_twitch_pictures_100_test.cpp
    LIBS ${vz_fb_tw_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_facebook_twitch_pictures_200_test
    SOURCES ${vz_fb_tw_test_start} facebook_twitch_pictures_200_test.cpp
    LIBS ${vz_fb_tw_test_libs}
    ENV QT_FONT_DPI=144)
