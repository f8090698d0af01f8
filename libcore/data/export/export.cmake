# The package writer: the preset document and audio documents, the media a preset refers to, and the export
# manager that writes ".vzbox" and ".vzpro" packages in the background.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_EXPORT_JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
vz_add_library(vz_data_export
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/preset_serializer.h ${CMAKE_CURRENT_LIST_DIR}/preset_serializer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/export_manager.h ${CMAKE_CURRENT_LIST_DIR}/export_manager.cpp
            ${PROJECT_SOURCE_DIR}/libcore/info/media_files.h ${PROJECT_SOURCE_DIR}/libcore/info/media_files.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_info_records vz_settings PkgConfig::VZ_EXPORT_JSONCPP
    PRIVATE vz_data_tags vz_misc vz_log vz_source_info vz_pip vz_camera_hub vz_im)
