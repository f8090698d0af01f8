// Carries the precompiled headers of the test programs (test_pch.h); nothing of its own.
