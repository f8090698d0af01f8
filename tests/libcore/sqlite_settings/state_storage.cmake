# The state database itself: its file, the opening sequence with its recovery, meta settings, reset and the shared
# write transaction, checked with the sqlite3 tool and a second process on the same file.
vz_add_test(state_storage_test
    SOURCES state_storage_test.cpp
    LIBS vz_state_storage vz_sqlite vz_misc vz_log Qt5::Core)

# Threads sharing the store's one connection and its write transaction, and concurrent first calls of instance().
vz_add_test(state_storage_threads_test CONCURRENCY
    SOURCES state_storage_threads_test.cpp
    LIBS vz_state_storage vz_sqlite vz_misc vz_log Qt5::Core Threads::Threads)
