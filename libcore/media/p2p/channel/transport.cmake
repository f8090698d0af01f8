# The peer-to-peer transport binding: the plug-in loaded at run time (no link to it) and the transport functions
# over it. The build tree's library folder, where the plug-in is built, is the last place it is looked for.
vz_add_library(vz_p2p_transport
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/pocket_stage.h
        ${CMAKE_CURRENT_LIST_DIR}/api.h
        ${CMAKE_CURRENT_LIST_DIR}/api.cpp
        ${CMAKE_CURRENT_LIST_DIR}/transport.h
        ${CMAKE_CURRENT_LIST_DIR}/transport.cpp
    PUBLIC Qt5::Core vz_p2p_interface
    PRIVATE vz_log)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/api.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    VZ_P2P_PLUGIN_BUILD_FOLDER="${PROJECT_BINARY_DIR}/lib")
