# The two interface layouts and what they are built of: the layout factories, the content widget in its regular
# and lite layouts with the top tool bar, the main widget that holds it and the interface state's lifetime, the left
# panel with its tab selector and pages, the scenes page with its presenter, the empty-scene prompt with its
# detector, and the parts the pages are built from.
vz_add_library(vz_ui_main_layouts
    SOURCES ${PROJECT_SOURCE_DIR}/ui/layout_factory/layout_factory.h
        ${PROJECT_SOURCE_DIR}/ui/layout_factory/layout_factory.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/main_content.h
        ${CMAKE_CURRENT_SOURCE_DIR}/content_parts.h ${CMAKE_CURRENT_SOURCE_DIR}/content_parts.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/top_tool_bar.h ${CMAKE_CURRENT_SOURCE_DIR}/top_tool_bar.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/content_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/content_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/main_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/main_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tab_selector.h ${CMAKE_CURRENT_SOURCE_DIR}/tab_selector.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/left_panel.h ${CMAKE_CURRENT_SOURCE_DIR}/left_panel.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/scenes_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/scenes_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/scenes_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/scenes_widget_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/scenes_widget_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/settings_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/settings_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/templates_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/templates_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/empty_state_detector.h ${CMAKE_CURRENT_SOURCE_DIR}/empty_state_detector.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/empty_video_preset.h ${CMAKE_CURRENT_SOURCE_DIR}/empty_video_preset.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_app_settings vz_ui_controls vz_ui_labels vz_feature
    PRIVATE vz_facades vz_ui_tools_templates vz_ui_coach_popups vz_ui_video_tool_bar vz_ui_presets_header vz_ui_video_live vz_ui_video_edit vz_ui_video_panel vz_ui_video_top_bar vz_ui_video_strip vz_ui_presets_preset vz_ui_tools_audio vz_ui_properties vz_ui_settings vz_ui_settings_page vz_ui_tabs vz_ui_buttons vz_ui_containers_controls vz_ui_common_helpers
        vz_ui_scrolling
        vz_ui_theme vz_ui_application vz_ui_common vz_ui_types vz_core_root vz_video vz_settings vz_box
        vz_box_collection vz_object_controller vz_layer vz_player vz_objects)
