/*
 * Holds one process-wide record, made on the first call to theConfigurationManager().
 */
#include "outside/utility/ConfigurationManager.h"

ConfigurationManager& theConfigurationManager()
{
   static ConfigurationManager record;
   return record;
}
