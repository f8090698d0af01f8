# A plain timing program: a 200-scene project sharing about 1 GB of media exported as a ".vzpro" package and
# imported into a real engine root, against zip -0 -r of the same files and unzip of the package, in one run.
add_executable(vz_packages_bench ${CMAKE_CURRENT_LIST_DIR}/packages_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/package_workload.h
                                 ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_packages_bench PRIVATE vz_base vz_data_export vz_data_import vz_data_media vz_data_reader
                                                vz_data_sources vz_info_records vz_source_info vz_core_root
                                                vz_virtual_device vz_core_video_driver vz_video_core
                                                vz_box_collection vz_misc vz_test_support Qt5::Core Qt5::Gui)
