# The saved drawings of the boxes: their folder of PNG files and the list of recent pictures.
vz_add_library(vz_paint_pictures
    SOURCES overlay_resource_manager.h overlay_resource_manager.cpp load_manager.h load_manager.cpp
    PUBLIC vz_data_storing Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_log)
