# The one-time imports, run in a process of their own on settings, effect files and a state database the test
# makes, and checked from outside with the sqlite3 tool, QSettings and the log files.
vz_add_test(data_storing_imports_test
    SOURCES imports_test.cpp
    LIBS vz_imports vz_state_storage vz_effects_files vz_effects_model vz_feature vz_misc vz_log Qt5::Core Qt5::Gui)
