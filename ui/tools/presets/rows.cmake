# The pieces a layer row is made of: the notifier of the layer's source and name, the paging of PDF sources with
# its slider, the progress strip of a playlist layer and the title row.
set(vz_presets_rows_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_presets_rows
    SOURCES ${vz_presets_rows_dir}/layer_info_change_notifier.h ${vz_presets_rows_dir}/layer_info_change_notifier.cpp
        ${vz_presets_rows_dir}/pageable_adapter.h ${vz_presets_rows_dir}/pageable_adapter.cpp
        ${vz_presets_rows_dir}/playlist_progress_widget.h ${vz_presets_rows_dir}/playlist_progress_widget.cpp
        ${vz_presets_rows_dir}/title_controller.h ${vz_presets_rows_dir}/title_controller.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_common
    PRIVATE vz_ui_progress vz_ui_iconed_button vz_ui_controls vz_ui_common vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_common_helpers
        vz_ui_types vz_facades)
