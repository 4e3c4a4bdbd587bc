// Written by the test full_config_diagrams.are_what_the_scenes_store with ZCFG7_WRITE_FIXTURES
// set: the subprograms' texts as the scenes store them.
#include "support/full_config_diagrams.h"

namespace test {
namespace full_config {

// The schema subprogram has eight poses joined by routes of several points. Among them are a
// comment block with two comment lines and the public block pump, the only one fill_diagrams
// registers. Pins with inv="1" match the ~x and ~level_high operands of their bodies. pump is the
// only pose with has_point="1" and a break point condition, and its body is an element starting
// with a comment line. The other poses share one identical bpoint. The caption equals
// schema_caption.
const char* const schema_subprogram_xml = R"zcfg7(<?xml version="1.0" encoding="utf-8"?>
<subprogram valid="1" called="0" dyn="0" type="usual" view="schema" is_lock="0" caption="Schema_of_the_pumps" description="" str="" sch_bg_color="ffff" sch_has_grid="1" sch_grid_step="40" sch_off_x="0" sch_off_y="200" sch_is_magn="1" sch_grid_scale="75" sch_has_order="1" sch_show_dbg_values="0" sch_trace_0_color="f800" sch_trace_1_color="1f" bg_color="ffff" has_grid="1" grid_step="40" off_x="0" off_y="200" is_magn="1" grid_scale="75" has_order="1" show_dbg_values="0" trace_0_color="f800" trace_1_color="1f" poses_cnt="8" ids="">
  <poses comment_block="0" width="80" height="80" type="not" name="x" body="x = not(DI1.1)" color="ffff" public="0" x="400" y="400" dtype="none" pin_count="1" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <routes end="pump" pin="1">
      <points x="520" y="440"/>
      <points x="520" y="480"/>
      <points x="760" y="480"/>
      <path_nums num="5524"/>
      <path_nums num="6025"/>
      <path_nums num="6031"/>
    </routes>
    <routes end="sel" pin="1">
      <points x="520" y="440"/>
      <points x="520" y="600"/>
      <points x="1160" y="600"/>
      <path_nums num="5524"/>
      <path_nums num="7528"/>
      <path_nums num="7544"/>
    </routes>
    <pins name="DI1.1" inv="0"/>
  </poses>
  <poses comment_block="0" width="80" height="80" type="none" name="AI1.2" body="" color="ffff" public="0" x="400" y="640" dtype="none" pin_count="0" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <routes end="pump" pin="0">
      <points x="520" y="680"/>
      <points x="560" y="680"/>
      <points x="560" y="440"/>
      <points x="760" y="440"/>
      <path_nums num="8530"/>
      <path_nums num="8531"/>
      <path_nums num="5525"/>
      <path_nums num="5530"/>
    </routes>
  </poses>
  <poses comment_block="1" width="480" height="80" type="exception_run" name="Comment1" body="" color="fffc" public="0" x="400" y="1000" dtype="none" pin_count="0" is_new="0" is_small="1" has_point="0" prog="" comment="The pump runs while the level is low" comment2="and stops at the high level" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
  </poses>
  <poses comment_block="0" width="80" height="120" type="and" name="pump" color="7e0" public="1" x="800" y="400" dtype="none" pin_count="2" is_new="0" is_small="1" has_point="1" prog="" comment="starts the pump" comment2="" comment3="">
    <body>//starts the pump
public pump = and(AI1.2; ~x)</body>
    <bpoint type="0" snum="4294967295" hash="0" str="pump" bname="pump">
      <conds op="Equal" ltype="Block" rtype="Value" left="AI1.1" right="5"/>
    </bpoint>
    <arrs name="AI1.2" res="0" pin="0"/>
    <arrs name="x" res="0" pin="1"/>
    <routes end="sel" pin="0">
      <points x="920" y="440"/>
      <points x="920" y="560"/>
      <points x="1160" y="560"/>
      <path_nums num="5534"/>
      <path_nums num="7037"/>
      <path_nums num="7043"/>
    </routes>
    <pins name="AI1.2" inv="0"/>
    <pins name="x" inv="1"/>
  </poses>
  <poses comment_block="0" width="80" height="120" type="or" name="sel" body="sel = or(pump; x)" color="ffff" public="0" x="1200" y="520" dtype="none" pin_count="2" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <arrs name="pump" res="0" pin="0"/>
    <arrs name="x" res="0" pin="1"/>
    <routes end="out" pin="0">
      <points x="1320" y="560"/>
      <points x="1320" y="640"/>
      <points x="1560" y="640"/>
      <path_nums num="7047"/>
      <path_nums num="8049"/>
      <path_nums num="8055"/>
    </routes>
    <pins name="pump" inv="0"/>
    <pins name="x" inv="0"/>
  </poses>
  <poses comment_block="0" width="80" height="120" type="gt" name="level_high" body="level_high = gt(AI3.4; 50.5)" color="ffff" public="0" x="1200" y="880" dtype="none" pin_count="2" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <routes end="out" pin="1">
      <points x="1320" y="920"/>
      <points x="1320" y="680"/>
      <points x="1560" y="680"/>
      <path_nums num="11556"/>
      <path_nums num="8550"/>
      <path_nums num="8556"/>
    </routes>
    <pins name="AI3.4" inv="0"/>
    <pins name="50.5" inv="0"/>
  </poses>
  <poses comment_block="0" width="80" height="120" type="mul" name="out" body="out = mul(sel; ~level_high)" color="ffff" public="0" x="1600" y="600" dtype="none" pin_count="2" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <arrs name="sel" res="0" pin="0"/>
    <arrs name="level_high" res="0" pin="1"/>
    <routes end="DO1.1" pin="0">
      <points x="1720" y="640"/>
      <points x="1960" y="640"/>
      <path_nums num="8059"/>
      <path_nums num="8065"/>
    </routes>
    <pins name="sel" inv="0"/>
    <pins name="level_high" inv="1"/>
  </poses>
  <poses comment_block="0" width="80" height="80" type="none" name="DO1.1" body="" color="ffff" public="0" x="2000" y="600" dtype="none" pin_count="1" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <arrs name="out" res="0" pin="0"/>
    <pins name="out" inv="0"/>
  </poses>
</subprogram>
)zcfg7";

// The flow subprogram is stored with view="text", its whole text held in the str element under
// "//Block - name" headers. Its four poses carry the dtype values init, ROMB_IF, rect_any and
// ROMB_TIMEOUT. The run pose keeps a two-line prog element and two block_names, and check has a
// route to wait with no points. The caption equals flow_caption.
const char* const flow_subprogram_xml = R"zcfg7(<?xml version="1.0" encoding="utf-8"?>
<subprogram valid="1" called="0" dyn="0" type="usual" view="text" is_lock="0" caption="Flow_of_the_pumps" description="" sch_bg_color="ffff" sch_has_grid="1" sch_grid_step="40" sch_off_x="0" sch_off_y="200" sch_is_magn="1" sch_grid_scale="75" sch_has_order="1" sch_show_dbg_values="0" sch_trace_0_color="f800" sch_trace_1_color="1f" bg_color="ffff" has_grid="1" grid_step="40" off_x="0" off_y="200" is_magn="1" grid_scale="75" has_order="1" show_dbg_values="0" trace_0_color="f800" trace_1_color="1f" poses_cnt="4" ids="0 0 0 0 0 0 0 ">
  <str>//Block - _init
_init = add(1)

//Block - check
check = gt(AI1.1; 5)
check_if_goto = if_goto(check; run; wait)

//Block - wait
wait = not(DI1.2)
wait_timeout = timeout(1000; wait; check)

//Block - run
run_run = and(DI1.1; 1)
run = not(run_run)</str>
  <poses comment_block="0" width="160" height="40" type="none" name="_init" body="_init = add(1)" color="ffff" public="0" x="400" y="200" dtype="init" pin_count="0" is_new="0" is_small="1" has_point="0" prog="" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <block_names name="_init"/>
    <routes end="check" pin="0">
      <points x="480" y="280"/>
      <points x="560" y="280"/>
      <points x="560" y="560"/>
      <path_nums num="3519"/>
      <path_nums num="3521"/>
      <path_nums num="7028"/>
    </routes>
  </poses>
  <poses comment_block="0" width="320" height="160" type="none" name="check" body="check = gt(AI1.1; 5)" color="ffff" public="0" x="400" y="600" dtype="ROMB_IF" pin_count="1" is_new="0" is_small="1" has_point="0" prog="check = gt(AI1.1; 5)" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <block_names name="check"/>
    <arrs name="wait" res="0" pin="0"/>
    <arrs name="_init" res="0" pin="0"/>
    <routes end="run" pin="0">
      <points x="760" y="680"/>
      <points x="760" y="960"/>
      <points x="1200" y="960"/>
      <path_nums num="8536"/>
      <path_nums num="12043"/>
      <path_nums num="12054"/>
    </routes>
    <routes end="wait" pin="0"/>
    <pins name="wait" inv="0"/>
  </poses>
  <poses comment_block="0" width="400" height="80" type="none" name="run" body="run = and(DI1.1; 1)" color="ffff" public="0" x="1000" y="1000" dtype="rect_any" pin_count="1" is_new="0" is_small="1" has_point="0" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <prog>run = and(DI1.1; 1)
run_on = not(run)</prog>
    <block_names name="run"/>
    <block_names name="run_on"/>
    <arrs name="check" res="1" pin="0"/>
    <pins name="check" inv="0"/>
  </poses>
  <poses comment_block="0" width="320" height="160" type="none" name="wait" body="wait = not(DI1.2)" color="ffff" public="0" x="120" y="1000" dtype="ROMB_TIMEOUT" pin_count="1" is_new="0" is_small="1" has_point="0" prog="wait = not(DI1.2)" comment="" comment2="" comment3="">
    <bpoint type="4294967295" snum="4294967295" hash="4294967295" str="" bname=""/>
    <block_names name="wait"/>
    <arrs name="check" res="0" pin="0"/>
    <routes end="check" pin="0">
      <points x="480" y="1080"/>
      <points x="480" y="960"/>
      <points x="320" y="960"/>
      <points x="320" y="560"/>
      <points x="560" y="560"/>
      <path_nums num="13539"/>
      <path_nums num="12036"/>
      <path_nums num="12032"/>
      <path_nums num="7022"/>
      <path_nums num="7028"/>
    </routes>
    <pins name="check" inv="0"/>
  </poses>
</subprogram>
)zcfg7";

} // namespace full_config
} // namespace test
