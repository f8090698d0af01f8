# The effects panel's mirrors of the catalogue over the effect catalogue facade: the packs, one item per effect and
# the instances of one effect stack.
vz_add_library(vz_ui_tools_effects_models
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effect_pack_model.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_pack_model.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_item_model.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_item_model.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_instance_model.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_instance_model.cpp
    PUBLIC Qt5::Core vz_facades vz_settings_types
    PRIVATE vz_ui_common_helpers)
