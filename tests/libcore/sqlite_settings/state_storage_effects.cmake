# Effect records, effect packs and install marks of the state database, read back and prepared with the sqlite3
# tool. Both run threads on one store, so they also run in the ThreadSanitizer build.
vz_add_test(state_storage_effect_records_test CONCURRENCY
    SOURCES state_storage_effect_records_test.cpp
    LIBS vz_state_storage vz_effects_model Qt5::Core Qt5::Gui Threads::Threads)

vz_add_test(state_storage_effect_packs_test CONCURRENCY
    SOURCES state_storage_effect_packs_test.cpp
    LIBS vz_state_storage vz_effects_model vz_urls vz_misc Qt5::Core Qt5::Gui Threads::Threads)
