# The background library's thumbnails, each with its presenter (a background to pick, with its favourite star,
# remove button and video mark; a background to download, with its progress ring), and the grid of entries, two to
# a line, that re-binds its entry views when the list changes.
set(vz_vb_thumbnails_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_thumbnails
    SOURCES ${vz_vb_thumbnails_here}/item_thumbnail_presenter.h ${vz_vb_thumbnails_here}/item_thumbnail_presenter.cpp
        ${vz_vb_thumbnails_here}/background_item_thumbnail.h ${vz_vb_thumbnails_here}/background_item_thumbnail.cpp
        ${vz_vb_thumbnails_here}/download_item_thumbnail.h ${vz_vb_thumbnails_here}/download_item_thumbnail.cpp
        ${vz_vb_thumbnails_here}/background_item_thumbnail_presenter.h
        ${vz_vb_thumbnails_here}/background_item_thumbnail_presenter.cpp
        ${vz_vb_thumbnails_here}/download_item_thumbnail_presenter.h
        ${vz_vb_thumbnails_here}/download_item_thumbnail_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_vb_list_interfaces
    PRIVATE vz_ui_tools_common vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_progress vz_ui_svg_icon_object
        vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
vz_add_library(vz_ui_tools_vb_list_view
    SOURCES ${vz_vb_thumbnails_here}/list_item_view.h ${vz_vb_thumbnails_here}/list_item_view.cpp
        ${vz_vb_thumbnails_here}/list_view.h ${vz_vb_thumbnails_here}/list_view.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_tools_vb_list_interfaces
    PRIVATE vz_ui_tools_vb_thumbnails vz_ui_flow_layouts vz_ui_controls vz_ui_common vz_ui_theme vz_ui_application
        vz_ui_types)
