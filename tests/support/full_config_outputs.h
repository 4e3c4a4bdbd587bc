// The output logic of the most complete configuration: discrete outputs of every type with
// their formulas, output stages and break indication, analog outputs by hand and on their
// module, so that every family of generated blocks takes part in the round trips.
#pragma once

class zelta7;

namespace test {

void fill_output_logic(zelta7& root);

} // namespace test
