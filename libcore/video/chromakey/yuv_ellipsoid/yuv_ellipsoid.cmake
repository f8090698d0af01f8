# The YUV ellipsoid keying. Its settings interface goes with the keying models, which the OpenGL painters already
# link for the ellipsoid, so that their casts to it find its meta-object there.
target_sources(vz_chromakey_models PRIVATE ${CMAKE_CURRENT_LIST_DIR}/i_settings.h)
target_link_libraries(vz_chromakey_models PUBLIC vz_chromakey)

# The software side of the key: the ellipsoid fits on the thread pool, the stored settings and the CPU engine.
file(GLOB vz_chromakey_yuv_ellipsoid_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/analyzer.* ${CMAKE_CURRENT_LIST_DIR}/settings.* ${CMAKE_CURRENT_LIST_DIR}/cpu_engine.*)
vz_add_library(vz_chromakey_yuv_ellipsoid
    SOURCES ${vz_chromakey_yuv_ellipsoid_sources}
    PUBLIC vz_chromakey_models vz_chromakey vz_data_storing Qt5::Core Qt5::Gui
    # The ellipsoid is one 24-byte atomic record, which goes through libatomic.
    PRIVATE vz_misc atomic)
