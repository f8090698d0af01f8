# The move-effects window the effects panel manager owns and opens. The window's page works through the manager, so
# the two libraries use each other (static libraries may).
target_link_libraries(vz_ui_tools_effects_manager PRIVATE vz_ui_dialogs_move_effects)
