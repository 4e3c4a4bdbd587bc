// Compiled by the source-location test, never linked: the object keeps the path the compiler
// gives to __FILE__, between two markers the test looks for.
extern const char* const location_probe_text;
const char* const location_probe_text = "location-probe<" __FILE__ ">";
