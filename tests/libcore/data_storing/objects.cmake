# Persistent objects on the process-wide settings store, and the JSON form of store subtrees.

# Has a start of its own: it starts itself again as later runs of the program (QCoreApplication for that).
vz_add_test(data_storing_app_settings_object_test
    SOURCES app_settings_object_test.cpp
    LIBS vz_data_storing vz_misc Qt5::Core)

vz_add_test(data_storing_app_settings_object_concurrency_test CONCURRENCY
    SOURCES app_settings_object_concurrency_test.cpp
    LIBS vz_data_storing Threads::Threads)

vz_add_test(data_storing_object_json_test
    SOURCES object_json_test.cpp
    LIBS vz_data_storing Qt5::Core)
