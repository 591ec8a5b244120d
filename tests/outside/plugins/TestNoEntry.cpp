// A loadable library with a plug-in module's extension but no zbPluginInstance.

extern "C" __attribute__((visibility("default"))) int zbNotAPlugin()
{
   return 1;
}
