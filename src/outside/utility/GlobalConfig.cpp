/*
 * Gives access to two settings stores, each a function-local static built at its first use, so
 * static initialisers elsewhere may call in too. The config_ functions read the global store with
 * an empty section name; the overload taking a plain char default wraps it and forwards.
 */
#include "outside/utility/GlobalConfig.h"

RegistryConfig& GlobalConfig()
{
   static RegistryConfig config(iSettings::eGlobal);
   return config;
}

RegistryConfig& UserConfig()
{
   static RegistryConfig config(iSettings::eUser);
   return config;
}

int config_int(const char* key, int defaultValue)
{
   return GlobalConfig().getValue(RegistryConfig::String(), key, defaultValue);
}

LightweightString<char> config_string(const char* key, const LightweightString<char>& defaultValue)
{
   return GlobalConfig().getValue(RegistryConfig::String(), key, defaultValue);
}

LightweightString<char> config_string(const char* key, const char* defaultValue)
{
   return config_string(key, LightweightString<char>(defaultValue));
}

bool config_bool(const char* key, bool defaultValue)
{
   return GlobalConfig().getValue(RegistryConfig::String(), key, defaultValue);
}
