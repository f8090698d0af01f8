# The compact "Replace Background" section of the tools column.
vz_add_library(vz_ui_tools_vb_expandable_panel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/expandable_panel.h ${CMAKE_CURRENT_LIST_DIR}/expandable_panel.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_tools_vb_activation vz_ui_tools_vb_preview vz_ui_tools_vb_preview_presenter vz_ui_tool_expander
        vz_ui_scene_watchers vz_ui_helpers vz_ui_types vz_facades)
