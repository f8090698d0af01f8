# The tool strip at the right of the live view: the host that slides it out and in with its expand tab, the tool
# tabs with their check marks, and the presenter that binds them to the engine.
set(vz_tool_bar_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_tool_bar
    SOURCES ${vz_tool_bar_dir}/tool_id.h ${vz_tool_bar_dir}/i_tool_bar_view.h
        ${vz_tool_bar_dir}/pos_animation.h ${vz_tool_bar_dir}/pos_animation.cpp
        ${vz_tool_bar_dir}/expand_button.h ${vz_tool_bar_dir}/expand_button.cpp
        ${vz_tool_bar_dir}/tool_bar_presenter.h ${vz_tool_bar_dir}/tool_bar_presenter.cpp
        ${vz_tool_bar_dir}/tool_bar.h ${vz_tool_bar_dir}/tool_bar.cpp
        ${vz_tool_bar_dir}/expandable_tool_bar.h ${vz_tool_bar_dir}/expandable_tool_bar.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_settings vz_ui_tabs vz_ui_iconed_button vz_ui_controls vz_ui_widget_effects
        vz_ui_common_helpers vz_ui_helpers vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_theme vz_ui_common vz_ui_types)
