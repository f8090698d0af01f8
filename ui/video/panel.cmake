# The output buttons of the lite layout with the stream button's menu, the lite bottom bar with the microphone
# choice, and the split of the live view between the picture and the scenes panel.
set(vz_ui_video_panel_sources ${CMAKE_CURRENT_SOURCE_DIR}/splitting_manager.h ${CMAKE_CURRENT_SOURCE_DIR}/splitting_manager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/i_lite_bottom_bar.h
        ${CMAKE_CURRENT_SOURCE_DIR}/lite_bottom_bar_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/lite_bottom_bar_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/lite_bottom_bar.h ${CMAKE_CURRENT_SOURCE_DIR}/lite_bottom_bar.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/stream_menu.h ${CMAKE_CURRENT_SOURCE_DIR}/stream_menu.cpp)
set(vz_ui_video_panel_libs)
# The output buttons stand on the record, quality and full-screen buttons of the picture's extras.
if(TARGET vz_ui_video_extras)
    list(APPEND vz_ui_video_panel_sources ${CMAKE_CURRENT_SOURCE_DIR}/video_panel.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_panel.cpp)
    list(APPEND vz_ui_video_panel_libs vz_ui_video_extras vz_ui_buttons vz_ui_shortcuts vz_video_recorder vz_misc
        vz_settings vz_ui_rtmp_connect_error vz_ui_rtmp_connect_dialog vz_ui_video_overlay)
endif()
vz_add_library(vz_ui_video_panel
    SOURCES ${vz_ui_video_panel_sources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_labels
    PRIVATE vz_ui_containers_controls vz_ui_tabs vz_ui_menu vz_ui_theme vz_ui_common vz_ui_types vz_ui_settings
        vz_ui_video_stream_button_style
        vz_ui_application vz_ui_main vz_ui_helpers vz_core_root vz_facades vz_audio_microphones vz_feature
        ${vz_ui_video_panel_libs})

