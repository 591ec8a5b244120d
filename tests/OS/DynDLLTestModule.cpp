// A module for the dynamic-library tests: one exported C function with a known answer.

extern "C" __attribute__((visibility("default"))) int zbTestModuleAnswer()
{
   return 42;
}
