# The packed media of a package, read back by the path each file had on the exporting machine.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_DATA_MEDIA_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
vz_add_library(vz_data_media
    SOURCES import/media_files_extractor.h import/media_files_extractor.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_data_tags vz_data_json_shape vz_misc PkgConfig::VZ_DATA_MEDIA_JSONCPP)
