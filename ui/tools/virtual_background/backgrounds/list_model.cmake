# The background library's model: its entries and their collectors over the background library facade, the two
# fixed entries, the split into images, videos and downloads with their display order, the controller that applies
# a pick to the selected layer and the watcher that marks the entry the selected layer shows.
set(vz_vb_model_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_list_model
    SOURCES ${vz_vb_model_here}/list_item.h ${vz_vb_model_here}/list_item.cpp
        ${vz_vb_model_here}/background_info_collector.h ${vz_vb_model_here}/background_info_collector.cpp
        ${vz_vb_model_here}/download_info_collector.h ${vz_vb_model_here}/download_info_collector.cpp
        ${vz_vb_model_here}/list_extra_items_provider.h ${vz_vb_model_here}/list_extra_items_provider.cpp
        ${vz_vb_model_here}/list_item_collector.h ${vz_vb_model_here}/list_item_collector.cpp
        ${vz_vb_model_here}/splitted_list_items.h ${vz_vb_model_here}/splitted_list_items.cpp
        ${vz_vb_model_here}/list_controller.h ${vz_vb_model_here}/list_controller.cpp
        ${vz_vb_model_here}/selected_list_item_watcher.h ${vz_vb_model_here}/selected_list_item_watcher.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_ui_tools_vb_list_interfaces
    PRIVATE vz_facades vz_ui_scene_watchers vz_ui_common_helpers vz_misc)
