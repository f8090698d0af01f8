# The buttons and painters of the live picture: the snapshot countdown with its shutter and shutter sound, the
# stream posters, the record button with its recording mark, the notice of a saved or failed output, and the quality
# and full-screen buttons with the quality item's menu.
set(vz_extras_dir ${CMAKE_CURRENT_LIST_DIR})
qt5_add_resources(vz_extras_resources ${vz_extras_dir}/extras_resources/snapshot_animation.qrc)
vz_add_library(vz_ui_video_extras
    SOURCES ${vz_extras_dir}/snapshot_animation.h ${vz_extras_dir}/snapshot_animation.cpp
        ${vz_extras_dir}/snapshot_animation_sound.h ${vz_extras_dir}/snapshot_animation_sound.cpp
        ${vz_extras_dir}/stream_posters.h ${vz_extras_dir}/stream_posters.cpp
        ${vz_extras_dir}/record_button.h ${vz_extras_dir}/record_button.cpp
        ${vz_extras_dir}/output_notice.h ${vz_extras_dir}/output_notice.cpp
        ${vz_extras_dir}/quality_item.h ${vz_extras_dir}/quality_item.cpp
        ${vz_extras_dir}/quality_button.h ${vz_extras_dir}/quality_button.cpp
        ${vz_extras_dir}/fullscreen_button.h ${vz_extras_dir}/fullscreen_button.cpp ${vz_extras_resources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tabs vz_ui_iconed_button vz_ui_helpers
    PRIVATE vz_facades vz_ui_buttons vz_ui_menu vz_ui_common vz_ui_theme vz_ui_types vz_ui_application vz_ui_main vz_core_root
        vz_video_recorder vz_broadcast_manager vz_broadcasting vz_settings vz_video vz_feature vz_platform_audio vz_log)
