# Albums with their media files, and the effect records of older versions, in the state database; the sqlite3
# tool reads what the store wrote and makes the fixtures, python3 encodes and decodes the old stream form on its own.
vz_add_test(state_storage_albums_test
    SOURCES state_storage_albums_test.cpp
    LIBS vz_state_storage Qt5::Core)

# CONCURRENCY: the meta type may be registered from several threads at once.
vz_add_test(state_storage_old_effect_info_test CONCURRENCY
    SOURCES state_storage_old_effect_info_test.cpp
    LIBS vz_state_storage Qt5::Core Threads::Threads)
