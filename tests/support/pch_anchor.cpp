// The precompiled header of the tests is built with this otherwise empty source.
