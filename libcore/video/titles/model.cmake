# The title model of a box, over the settings, painters, activation and files manager of the titles. Its package
# operations live in a source of their own once it is there.
set(vz_lower_third_sources i_lower_third_model.h lower_third_model.h lower_third_model_p.h lower_third_model.cpp)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/lower_third_model_packages.cpp)
    list(APPEND vz_lower_third_sources lower_third_model_packages.cpp)
endif()
vz_add_library(vz_lower_third
    SOURCES ${vz_lower_third_sources}
    PUBLIC vz_title_records vz_title_settings vz_title_activation vz_data_storing vz_mouse Qt5::Core Qt5::Gui
    PRIVATE vz_title_painters vz_title_package vz_settings vz_misc vz_log)
