# The effects browser's first page: the column of pack rows with their buttons and the name editor, and the
# presenter that keeps it following the catalogue's packs and carries its actions out through the panel manager.
set(vz_tools_effects_pack_list_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_pack_list
    SOURCES ${vz_tools_effects_pack_list_dir}/pack_item_widget.h ${vz_tools_effects_pack_list_dir}/pack_item_widget.cpp
        ${vz_tools_effects_pack_list_dir}/pack_list_view.h ${vz_tools_effects_pack_list_dir}/pack_list_view.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_effects_models
    PRIVATE vz_ui_effects_marks vz_ui_buttons vz_ui_iconed_button vz_ui_line_edit vz_ui_controls vz_ui_svg_icon_object
        vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
if(TARGET vz_ui_tools_effects_manager)
    vz_add_library(vz_ui_tools_effects_pack_list_presenter
        SOURCES ${vz_tools_effects_pack_list_dir}/pack_list_presenter.h
            ${vz_tools_effects_pack_list_dir}/pack_list_presenter.cpp
        PUBLIC Qt5::Core vz_ui_tools_effects_models
        PRIVATE vz_ui_tools_effects_pack_list vz_ui_tools_effects_manager)
endif()
