# The effects panel manager's pack downloads, in the manager's library.
target_sources(vz_ui_tools_effects_manager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/effect_manager_pack_downloads.cpp)
