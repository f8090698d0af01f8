# A plain timing program: "get_ui_state" round trips from Python clients (1 and 4) to the remote-control API of a
# real engine root, against the same clients on a QWebSocketServer echo in the same process, in alternating rounds.
if(TARGET vz_api_manager)
    find_package(Qt5 5.15 REQUIRED COMPONENTS WebSockets)
    add_executable(vz_api_bench ${CMAKE_CURRENT_LIST_DIR}/api_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/percentile.h
                                ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
    target_link_libraries(vz_api_bench PRIVATE vz_base vz_api_manager vz_core_root vz_virtual_device
                                               vz_core_video_driver vz_video_core Qt5::WebSockets Qt5::Gui)
    target_compile_definitions(vz_api_bench PRIVATE VZ_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
