# The web API client: the sign-in state it keeps in the settings store and its start-up sign-in from the
# auto-login files.
target_sources(vz_web_api PRIVATE ${CMAKE_CURRENT_LIST_DIR}/client.cpp)
target_link_libraries(vz_web_api PRIVATE vz_auto_login vz_data_storing vz_settings)
