# The painters whose frames follow a fixed rule; they belong to the painters' library and derive from its custom
# painter.
if(TARGET vz_title_painters)
    target_sources(vz_title_painters PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/key_frame_lists.h ${CMAKE_CURRENT_LIST_DIR}/key_frame_lists.cpp
        ${CMAKE_CURRENT_LIST_DIR}/key_frame_painters.h ${CMAKE_CURRENT_LIST_DIR}/key_frame_painters.cpp)
endif()
