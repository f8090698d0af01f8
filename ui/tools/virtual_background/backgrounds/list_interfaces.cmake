# What the background library's entries, their collectors, thumbnails, views and controller share.
set(vz_vb_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_list_interfaces
    SOURCES ${vz_vb_here}/types.h ${vz_vb_here}/i_list_item.h ${vz_vb_here}/i_background_info.h
        ${vz_vb_here}/i_download_info.h ${vz_vb_here}/i_list_controller.h ${vz_vb_here}/list_interfaces.cpp
    PUBLIC Qt5::Core Qt5::Gui)
