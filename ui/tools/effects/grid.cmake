# The effect grid: the tiles' maker with their selection marks, the lazily filled two-column grid, the one sort
# order of its items and the browser's filtered and sorted items.
set(vz_tools_effects_grid_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_grid
    SOURCES ${vz_tools_effects_grid_dir}/item_list_delegate.h ${vz_tools_effects_grid_dir}/item_list_delegate.cpp
        ${vz_tools_effects_grid_dir}/item_list_view.h ${vz_tools_effects_grid_dir}/item_list_view.cpp
        ${vz_tools_effects_grid_dir}/sorted_item_collection.h
        ${vz_tools_effects_grid_dir}/sorted_item_collection.cpp
    PUBLIC vz_ui_tools_effects_models vz_facades vz_settings_types vz_ui_app_settings Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_tools_effects_tile vz_ui_effects_marks vz_ui_effects_thumbnails vz_ui_item_grid_layouts vz_ui_types)
