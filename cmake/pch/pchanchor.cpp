// The precompiled header targets need a source file to exist; this one holds no code.
