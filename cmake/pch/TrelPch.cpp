// Builds the precompiled header the libraries share; no code of its own.
