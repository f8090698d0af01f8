# The scene strip: the menus of a scene tile (a library of their own, so that the tile links them without the
# strip), the scrolling grid of tiles with its drag reorder, and the scenes panel with the scene hotkeys.
set(vz_strip_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_box_menus
    SOURCES ${vz_strip_dir}/box_menus.h ${vz_strip_dir}/box_menus.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_project vz_ui_menu vz_ui_source_menu vz_ui_presets_header vz_ui_dialogs_trans vz_ui_video_playlist
        vz_ui_video_playlist_menu vz_ui_dialogs vz_ui_main vz_ui_application vz_ui_common_helpers vz_ui_helpers vz_feature
        vz_metrics vz_log vz_ui_video_overlay)

# The tile itself belongs to the scene box's library; the strip is built once that exists.
if(TARGET vz_ui_video_box)
    vz_add_library(vz_ui_video_strip
        SOURCES ${vz_strip_dir}/box_collection.h ${vz_strip_dir}/box_collection.cpp
            ${vz_strip_dir}/scenes_panel.h ${vz_strip_dir}/scenes_panel.cpp
        PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
        PRIVATE vz_facades vz_ui_video_box vz_ui_item_grid_layouts vz_ui_scrolling vz_ui_labels vz_ui_shortcuts vz_ui_theme
            vz_ui_application vz_ui_common vz_ui_common_helpers vz_ui_helpers vz_core_root vz_video_core
            vz_box_collection vz_box vz_ui_translucency)
endif()
