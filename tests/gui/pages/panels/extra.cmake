# The flash size read waits on the simulator's link.
set(ZCFG7_AREA_WAITING_SUITES panel_page_device)
