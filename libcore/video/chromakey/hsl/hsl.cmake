# The HSL keying. Its settings interface goes with the keying models, which the OpenGL painters already link for
# the filter, so that their casts to it find its meta-object there.
target_sources(vz_chromakey_models PRIVATE ${CMAKE_CURRENT_LIST_DIR}/i_settings.h)
target_link_libraries(vz_chromakey_models PUBLIC vz_chromakey)
