# The device window's suite waits on the simulated devices.
set(ZCFG7_AREA_WAITING_SUITES window_device)
