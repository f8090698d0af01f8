# NDI in the engine: the runtime loaded at run time (no link to it), source discovery and the explorer, receiving
# into the render back-end, and the program's own output.
vz_add_library(vz_ndi
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/common/runtime.h
        ${CMAKE_CURRENT_LIST_DIR}/common/runtime.cpp
        ${CMAKE_CURRENT_LIST_DIR}/find/libary.h
        ${CMAKE_CURRENT_LIST_DIR}/find/libary.cpp
        ${CMAKE_CURRENT_LIST_DIR}/find/finder.h
        ${CMAKE_CURRENT_LIST_DIR}/find/finder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/find/notifier.h
        ${CMAKE_CURRENT_LIST_DIR}/find/notifier.cpp
        ${CMAKE_CURRENT_LIST_DIR}/find/finder_hub.h
        ${CMAKE_CURRENT_LIST_DIR}/find/finder_hub_p.h
        ${CMAKE_CURRENT_LIST_DIR}/find/finder_hub.cpp
        ${CMAKE_CURRENT_LIST_DIR}/find/explorer.h
        ${CMAKE_CURRENT_LIST_DIR}/find/explorer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/receive/bandwidth.h
        ${CMAKE_CURRENT_LIST_DIR}/receive/receiver.h
        ${CMAKE_CURRENT_LIST_DIR}/receive/receiver_p.h
        ${CMAKE_CURRENT_LIST_DIR}/receive/receiver.cpp
        ${CMAKE_CURRENT_LIST_DIR}/receive/receiver_client.h
        ${CMAKE_CURRENT_LIST_DIR}/receive/receiver_client.cpp
        ${CMAKE_CURRENT_LIST_DIR}/receive/receivers_hub.h
        ${CMAKE_CURRENT_LIST_DIR}/receive/receivers_hub.cpp
        ${CMAKE_CURRENT_LIST_DIR}/broadcaster.h
        ${CMAKE_CURRENT_LIST_DIR}/broadcaster.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_media
    PRIVATE vz_render vz_video vz_settings vz_log vz_audio_helpers vz_feature vz_misc vz_platform_media vz_libyuv
            ${CMAKE_DL_LIBS})
# Where the build puts the program's own runtime, for the programs that do not live beside it (the tests).
if(TARGET vz_ndi_runtime_location)
    target_link_libraries(vz_ndi PRIVATE vz_ndi_runtime_location)
endif()
