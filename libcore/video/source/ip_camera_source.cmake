# The IP-camera kind, over the shared camera hubs.
if(TARGET vz_ip_camera_hub)
    target_sources(vz_source PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ip_camera_source.h
                                     ${CMAKE_CURRENT_LIST_DIR}/ip_camera_source.cpp)
    target_link_libraries(vz_source PRIVATE vz_ip_camera_hub vz_settings vz_log)
endif()
