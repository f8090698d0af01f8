# What a package's JSON document holds, counted before it is parsed.
vz_add_library(vz_data_json_shape
    SOURCES import/json_shape.h import/json_shape.cpp
    PUBLIC Qt5::Core)

# The readers of preset and project packages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_READER_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
vz_add_library(vz_data_reader
    SOURCES import/deserializer.h import/deserializer_p.h import/deserializer.cpp import/deserializer_layer.cpp
            import/deserializer_objects.cpp
    PUBLIC vz_info_records PkgConfig::VZ_READER_JSONCPP
    PRIVATE vz_data_tags vz_data_json_shape vz_source_info vz_misc vz_im vz_pip vz_video vz_log)
