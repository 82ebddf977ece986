// Carries the precompiled headers a folder's Qt Test executables reuse.
