# The frame of the floating tool windows: title, enable switch and close button above a panel that scrolls.
vz_add_library(vz_ui_tool_frame
    SOURCES ${PROJECT_SOURCE_DIR}/ui/tools/window_tool_frame.h ${PROJECT_SOURCE_DIR}/ui/tools/window_tool_frame.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_scrolling vz_ui_check_box vz_ui_iconed_button vz_ui_labels vz_ui_controls vz_ui_common vz_ui_theme
        vz_ui_application vz_ui_types)

# The properties panels: the presenter that picks the editing panel of the selection, the lite view with its
# floating tool windows beside the main window, the regular view with the tools list in place, and the one place
# the panels are built.
vz_add_library(vz_ui_properties
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/properties_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_lite.h ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_lite.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_regular.h
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_widget_regular.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tools_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/tools_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_geometry.h ${CMAKE_CURRENT_SOURCE_DIR}/properties_geometry.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/properties_panels.h ${CMAKE_CURRENT_SOURCE_DIR}/properties_panels.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_tools_layer_settings vz_ui_tools_audio_playlist_settings vz_ui_tools_audio_devices
        vz_ui_tool_frame vz_ui_containers_controls vz_ui_scrolling vz_ui_labels vz_ui_iconed_button vz_ui_controls
        vz_ui_common_helpers vz_ui_main vz_ui_player_settings vz_ui_color_adjust vz_ui_tools_effects_host
        vz_ui_tools_clock vz_ui_settings vz_ui_window_placement vz_ui_fonts vz_ui_theme
        vz_ui_tools_titles_lower_third
        vz_ui_application vz_ui_common vz_ui_helpers
        vz_ui_tools_text vz_ui_tools_draw_widget vz_ui_tools_vb_expandable_panel vz_ui_tools_vb_panel
        vz_ui_types vz_feature)
