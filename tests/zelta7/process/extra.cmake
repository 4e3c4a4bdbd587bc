# The process device suite waits on the simulated device.
set(ZCFG7_AREA_WAITING_SUITES types/process_device)
