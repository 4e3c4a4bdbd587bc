# Unity builds: a target's .cpp files are compiled in batches, one batch per few files of a
# folder, so the compiler reads our shared headers and instantiates the common templates once
# per batch instead of once per file.
#
# CMake's own UNITY_BUILD writes absolute paths into its batch files, which makes every batch
# differ between two clones and miss the compiler cache; our batches include their files by
# their path below the source root, found through the include path every target has.
#
# Files of one batch share one translation unit: two file-local helpers of the same name (in
# unnamed namespaces or static), a `using namespace` at file scope or a macro left defined
# clash there. Such a file is listed in ZCFG7_UNITY_EXCLUDE below and compiled on its own.
# Files that Qt's generators must scan (Designer forms, Q_OBJECT or moc includes in a .cpp)
# and files that say "zcfg7: own translation unit" in a comment are kept out by themselves.

option(ZCFG7_UNITY "Compile the sources in batches per folder" ON)
set(ZCFG7_UNITY_BATCH 8 CACHE STRING "How many source files one batch holds at most")

# Paths below the source root compiled on their own: the Spirit grammars, each already the
# costliest file of the build (alone they run beside the batches rather than lengthen one),
# and the files whose file-local names clash with a neighbour's.
set(ZCFG7_UNITY_EXCLUDE
  zelta7/formulas/aout_formula_grammar.cpp
  zelta7/channels/dout_formula.cpp
  zelta7/text/subprogram_grammar.cpp
  zelta7/cnumber.cpp
  zelta7/panels/panel_image.cpp
  zelta7/panels/panel_records.cpp
  zelta7/panels/panel_regulator_records.cpp
  zelta7/panels/trend.cpp
  zelta7/schemes/msch_image.cpp
  gui/models/unit_model.cpp
  tools/zsim/transports.cpp
  tests/comm/modbus/zsim_modbus_test.cpp
  tests/platform/replace_file_test.cpp
  tests/zelta7/core/reference_test.cpp
  tests/zelta7/core/unit_test.cpp
  tests/zelta7/devices/module_unit_test.cpp
  tests/zelta7/image/generated_blocks_test.cpp
  tests/zelta7/image/program_write_test.cpp
  tests/zelta7/image/valve_blocks_test.cpp
  tests/zelta7/panels/panel_test.cpp
  tests/zelta7/panels/panel_zsim_test.cpp
  tests/zelta7/history/hot_update_test.cpp
  tests/zelta7/image/recognizers_test.cpp
  tests/zelta7/schemes/scheme_list_test.cpp
  tests/zelta7/schemes/scheme_zsim_test.cpp
)

# Writes path with content unless it holds that already, so a new configure run does not
# make every batch out of date.
function(zcfg7_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# zcfg7_unity(target): replaces the target's .cpp files by batches. Call it in the folder that
# made the target, after its sources are all added.
function(zcfg7_unity target)
  if(NOT ZCFG7_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(dirs "")
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${target_dir})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(rel MATCHES "^\\.\\./" OR rel IN_LIST ZCFG7_UNITY_EXCLUDE)
      continue()
    endif()
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUDE)
    if(skip)
      continue()
    endif()
    file(STRINGS ${abs} own REGEX "Q_OBJECT|#[ \t]*include[ \t]*[\"<](ui_|moc_)|\\.moc[\">]|zcfg7: own translation unit")
    if(own)
      continue()
    endif()
    get_filename_component(dir ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT key IN_LIST dirs)
      list(APPEND dirs ${key})
      set(files_${key} "")
    endif()
    list(APPEND files_${key} ${rel})
    list(APPEND all_abs_${key} ${abs})
  endforeach()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(batches "")
  foreach(key ${dirs})
    list(LENGTH files_${key} count)
    if(count LESS 2)
      continue()
    endif()
    list(SORT files_${key})
    list(SORT all_abs_${key})
    # Even batches: a folder of 9 files makes two of 5 and 4, not one of 8 and one of 1.
    math(EXPR n "(${count} + ${ZCFG7_UNITY_BATCH} - 1) / ${ZCFG7_UNITY_BATCH}")
    math(EXPR per "(${count} + ${n} - 1) / ${n}")
    set(i 0)
    set(batch 0)
    set(text "")
    foreach(rel ${files_${key}})
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR i "${i} + 1")
      math(EXPR mod "${i} % ${per}")
      if(mod EQUAL 0 OR i EQUAL count)
        set(path ${out_dir}/${key}_${batch}.cpp)
        zcfg7_write_if_changed(${path} "// Generated: one translation unit for these files.\n${text}")
        list(APPEND batches ${path})
        math(EXPR batch "${batch} + 1")
        set(text "")
      endif()
    endforeach()
    set_source_files_properties(${all_abs_${key}} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  if(batches)
    target_sources(${target} PRIVATE ${batches})
    # GCC warns of a type with a base in an unnamed namespace when a file other than the one
    # compiled defines it, as it would be in a header; in a batch every file is such a file.
    # Test fixtures are such bases (TEST_F derives from them); elsewhere the warning stays.
    if(target MATCHES "^(test_|zcfg7_test)")
      set_source_files_properties(${batches} PROPERTIES
        COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
    endif()
  endif()
endfunction()
