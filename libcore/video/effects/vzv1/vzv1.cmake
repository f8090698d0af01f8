# The older signed and enciphered effect package: its reader, "Effect.xml" and the description it gives.
vz_add_library(vz_effects_vzv1
    SOURCES vzv1/reader.h vzv1/reader.cpp vzv1/info.h vzv1/info.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_license vz_log)
