# The workbook tests unpack the written .xlsx with libzip.
find_library(ZCFG7_TEST_LIBZIP zip REQUIRED)
target_link_libraries(${target} PRIVATE ${ZCFG7_TEST_LIBZIP})
