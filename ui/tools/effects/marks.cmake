# The tiles beside the effect tiles: the one that opens the store and the one of a pack to download, with its
# progress ring; the dot that marks a new pack or effect, and the new-items badge as a widget of its own.
set(vz_tools_effects_marks_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_effects_marks
    SOURCES ${vz_tools_effects_marks_dir}/asset_store_thumbnail.h ${vz_tools_effects_marks_dir}/asset_store_thumbnail.cpp
        ${vz_tools_effects_marks_dir}/download_item_view.h ${vz_tools_effects_marks_dir}/download_item_view.cpp
        ${vz_tools_effects_marks_dir}/new_item_marker.h ${vz_tools_effects_marks_dir}/new_item_marker.cpp
        ${vz_tools_effects_marks_dir}/new_items_notification.h
        ${vz_tools_effects_marks_dir}/new_items_notification.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_effects_sizes vz_ui_new_item_notification vz_ui_tools_common vz_ui_buttons vz_ui_drop_down_button vz_ui_controls
        vz_ui_common_helpers vz_ui_common vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_types)
