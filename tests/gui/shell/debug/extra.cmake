# The debugger tests run zsim as the emulator, which serves zelbus on the fixed local address
# 127.0.0.1:23847: they take turns with the other emulator tests.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
# They keep both CTest slots although they mostly wait: beside more tests on a loaded
# two-processor machine, a debugger case once failed reading the emulator's identification.
