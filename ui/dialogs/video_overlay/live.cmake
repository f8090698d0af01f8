# The Overlay Mode live window: its render settings (which source, which shape, whether the background is
# removed), the picture widget, the tool bar at its bottom edge with the source list and the view switch.
set(vz_video_overlay_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_overlay_live
    SOURCES ${vz_video_overlay_dir}/view_type.h
        ${vz_video_overlay_dir}/render_settings.h ${vz_video_overlay_dir}/render_settings.cpp
        ${vz_video_overlay_dir}/view_type/view_switcher.h ${vz_video_overlay_dir}/view_type/view_switcher.cpp
        ${vz_video_overlay_dir}/view_type/preset_selection_button.h
        ${vz_video_overlay_dir}/view_type/preset_selection_button.cpp
        ${vz_video_overlay_dir}/view_type/preview_source_item.h
        ${vz_video_overlay_dir}/view_type/preview_source_item.cpp
        ${vz_video_overlay_dir}/view_type/preset_selection_list.h
        ${vz_video_overlay_dir}/view_type/preset_selection_list.cpp
        ${vz_video_overlay_dir}/overlay_toolbar.h ${vz_video_overlay_dir}/overlay_toolbar.cpp
        ${vz_video_overlay_dir}/live_widget.h ${vz_video_overlay_dir}/live_widget.cpp
        ${vz_video_overlay_dir}/live_window.h ${vz_video_overlay_dir}/live_window.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_app_settings vz_ui_controls vz_ui_lists
    PRIVATE vz_facades vz_ui_popups vz_ui_check_box vz_ui_buttons vz_ui_common_helpers vz_ui_helpers vz_ui_shadows
        vz_ui_translucency vz_ui_theme vz_ui_common vz_ui_types vz_ui_application vz_feature)
