# The settings dialog's suite waits on its timers.
set(ZCFG7_AREA_WAITING_SUITES settings_dialog)
