# A plain timing program: the package bench's project opened and saved through the interface's import and export
# managers on a real engine root, against unzip and zip -0 -r of the same files in one run, with the longest stall of
# the interface's event loop.
add_executable(vz_project_packages_bench ${CMAKE_CURRENT_LIST_DIR}/project_packages_bench.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/package_workload.h
                                         ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_project_packages_bench PRIVATE vz_base vz_ui_project vz_ui_export_import_dialogs
    vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_controls vz_ui_buttons vz_ui_check_box vz_ui_line_edit
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_svg_icon vz_ui_app_settings vz_facades
    vz_data_export vz_info_records vz_source_info vz_core_root vz_virtual_device vz_core_video_driver vz_video_core
    vz_box_collection vz_misc vz_test_support vz_resources_themes vz_resources_legacy_icons vz_resources_fonts
    vz_resources_images Qt5::Widgets)
