# The Overlay Mode strip's buttons (tool, expand, stream, record and audio buttons) and the three lists its balloon
# shows (microphones, presets, streaming destinations), each reaching the engine through its facade.
vz_add_library(vz_ui_video_overlay_buttons
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/buttons/tool_button.h ${CMAKE_CURRENT_LIST_DIR}/buttons/tool_button.cpp
        ${CMAKE_CURRENT_LIST_DIR}/buttons/stream_button.h ${CMAKE_CURRENT_LIST_DIR}/buttons/stream_button.cpp
        ${CMAKE_CURRENT_LIST_DIR}/buttons/record_button.h ${CMAKE_CURRENT_LIST_DIR}/buttons/record_button.cpp
        ${CMAKE_CURRENT_LIST_DIR}/buttons/energy_bar.h ${CMAKE_CURRENT_LIST_DIR}/buttons/energy_bar.cpp
        ${CMAKE_CURRENT_LIST_DIR}/buttons/audio_button.h ${CMAKE_CURRENT_LIST_DIR}/buttons/audio_button.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_buttons
    PRIVATE vz_facades vz_ui_iconed_button vz_ui_controls vz_ui_video_extras vz_ui_application vz_ui_theme
        vz_ui_common vz_ui_helpers vz_ui_types vz_feature)
vz_add_library(vz_ui_video_overlay_lists
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/microphones_view.h ${CMAKE_CURRENT_LIST_DIR}/microphones_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/preset_list.h ${CMAKE_CURRENT_LIST_DIR}/preset_list.cpp
        ${CMAKE_CURRENT_LIST_DIR}/rtmp_list.h ${CMAKE_CURRENT_LIST_DIR}/rtmp_list.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_facades vz_ui_tools_audio vz_ui_video_box vz_ui_rtmp_connect_rows vz_ui_settings_page vz_ui_controls
        vz_ui_iconed_button vz_ui_buttons vz_ui_scrolling vz_ui_main vz_ui_application vz_ui_theme vz_ui_common
        vz_ui_helpers vz_ui_types)
