# The device session waits on the simulated device.
set(ZCFG7_AREA_WAITING_SUITES device_session)
