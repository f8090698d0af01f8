# The conversion of settings files of the older schema, on old files the sqlite3 tool makes.
vz_add_test(data_storing_older_schema_test
    SOURCES older_schema_test.cpp
    LIBS vz_data_storing vz_rsqlite vz_log vz_misc Qt5::Core)
