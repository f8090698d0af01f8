# The clock's time format, the SVG clock skins and the list of built-in skins with their cached thumbnails.
find_package(Qt5 5.15 REQUIRED COMPONENTS Xml Svg Concurrent)
vz_add_library(vz_time_skins
    SOURCES format.h format.cpp digital_skin.h digital_skin.cpp skin_list.h skin_list.cpp
    PUBLIC vz_data_storing Qt5::Core Qt5::Gui
    PRIVATE Qt5::Svg Qt5::Xml Qt5::Concurrent vz_resources_clocks vz_misc vz_log)
