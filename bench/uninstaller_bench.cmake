add_executable(vz_uninstaller_bench ${CMAKE_CURRENT_SOURCE_DIR}/uninstaller_bench.cpp)
target_link_libraries(vz_uninstaller_bench PRIVATE vz_base vz_uninstaller Qt5::Core)
