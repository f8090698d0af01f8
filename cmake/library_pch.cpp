// Carries the precompiled headers of the libraries (library_pch.h); nothing of its own.
