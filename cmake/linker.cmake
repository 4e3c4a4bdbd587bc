# The linker: every test executable and benchmark links the whole model with its debug
# information, and GNU ld spent more time on those links than a warm cache spends on all
# the compiling. lld links the same executables in a third of the time, gold in two thirds;
# the first of them the compiler accepts is used.
include(CheckLinkerFlag)
option(ZCFG7_FAST_LINKER "Link with lld, or gold where lld is missing" ON)
if(ZCFG7_FAST_LINKER)
  check_linker_flag(CXX -fuse-ld=lld ZCFG7_HAS_LLD)
  if(ZCFG7_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold ZCFG7_HAS_GOLD)
    if(ZCFG7_HAS_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()
