# The per-title settings object of the settings store. It checks stored font families with the package library's
# installed-font check, so it exists once that library does.
if(TARGET vz_title_package)
    vz_add_library(vz_title_settings
        SOURCES meta_info_settings_object.h meta_info_settings_object.cpp
        PUBLIC vz_title_records vz_data_storing Qt5::Core Qt5::Gui
        PRIVATE vz_title_package vz_log)
endif()
