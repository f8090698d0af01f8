# The NDI kind shows a source of the network through the NDI explorer's receivers.
if(TARGET vz_ndi)
    target_sources(vz_source PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ndi_source.h ${CMAKE_CURRENT_LIST_DIR}/ndi_source.cpp)
    target_link_libraries(vz_source PRIVATE vz_ndi)
endif()
