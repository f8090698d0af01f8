# The one title files manager of the program: the built-in and the user's title packages, their thumbnails, and the
# user packages' import, export and deletion. It reads and writes packages through the package library, so it
# exists once that does.
if(TARGET vz_title_package)
    vz_add_library(vz_title_files_manager
        SOURCES title_files_manager.h title_files_manager.cpp
        PUBLIC vz_title_records
        PRIVATE vz_title_package vz_settings vz_misc vz_log)
endif()
