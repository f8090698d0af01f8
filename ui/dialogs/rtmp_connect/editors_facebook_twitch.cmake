# The Facebook and Twitch stream-description editors: the Facebook form with the wrapper that downloads the user's
# groups and pages once for the editors built on it, and the Twitch form with its game field and ingest server box.
set(vz_rtmp_connect_fb_tw_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_rtmp_connect_facebook_twitch
    SOURCES ${vz_rtmp_connect_fb_tw_dir}/facebook_destinations_wrapper.h
        ${vz_rtmp_connect_fb_tw_dir}/facebook_destinations_wrapper.cpp
        ${vz_rtmp_connect_fb_tw_dir}/facebook_edit_widget.h ${vz_rtmp_connect_fb_tw_dir}/facebook_edit_widget.cpp
        ${vz_rtmp_connect_fb_tw_dir}/twitch_server_box.h ${vz_rtmp_connect_fb_tw_dir}/twitch_server_box.cpp
        ${vz_rtmp_connect_fb_tw_dir}/twitch_game_line_edit.h ${vz_rtmp_connect_fb_tw_dir}/twitch_game_line_edit.cpp
        ${vz_rtmp_connect_fb_tw_dir}/twitch_edit_widget.h ${vz_rtmp_connect_fb_tw_dir}/twitch_edit_widget.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_rtmp_connect_base vz_ui_combo_box vz_ui_autofill vz_ui_line_edit
    PRIVATE vz_facades vz_log vz_ui_controls vz_ui_text_edits vz_ui_dark_tooltip_icon vz_ui_theme vz_ui_application
        vz_ui_types)
