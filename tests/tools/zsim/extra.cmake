# zsim as the emulator serves zelbus on the fixed local address 127.0.0.1:23847, as the
# emulator start tests' emulators do: they all take turns.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
