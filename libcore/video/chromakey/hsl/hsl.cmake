# The HSL keying. Its settings interface goes with the keying models, which the OpenGL painters already link for
# the filter, so that their casts to it find its meta-object there.
target_sources(vz_chromakey_models PRIVATE ${CMAKE_CURRENT_LIST_DIR}/i_settings.h)
target_link_libraries(vz_chromakey_models PUBLIC vz_chromakey)

# The box blur that softens the picture a key is computed from, and blurs still backgrounds.
vz_add_library(vz_chromakey_blurrer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/argb_blurrer.h ${CMAKE_CURRENT_LIST_DIR}/argb_blurrer.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_libyuv)

# Automatic set-up, the persistent settings and the software keying engine.
vz_add_library(vz_chromakey_hsl
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/autosetup.h ${CMAKE_CURRENT_LIST_DIR}/autosetup.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings.h ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cpu_engine.h ${CMAKE_CURRENT_LIST_DIR}/cpu_engine.cpp
    PUBLIC vz_chromakey_models vz_chromakey vz_data_storing Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_log)
