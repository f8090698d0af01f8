# The checks of a package's sources against this machine: template placeholders resolved to present devices, and
# whether each source can be used here.
vz_add_library(vz_data_sources
    SOURCES import/source_checks.h import/source_checks.cpp
    PUBLIC Qt5::Core vz_info_records vz_source_info
    PRIVATE vz_camera_hub vz_misc vz_settings)
