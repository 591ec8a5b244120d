#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/RegistryConfig.h"

// The editor's two configuration stores, over the OS layer's settings files. The global
// configuration is the global settings file: an empty section name there means
// "Configuration", so config_int("x", 0) and GlobalConfig().getValue("", "x", 0) read the
// same value. The user configuration is the user settings file, read by the program in the
// section "Configuration". Values set here are seen at once; they reach the files when the
// stores are persisted (RegistryConfig::persist, or the shell's settings). Safe from any
// thread: each settings file holds its own lock.
UTILITY_API RegistryConfig& GlobalConfig();
UTILITY_API RegistryConfig& UserConfig();

// The global configuration value of key (section "Configuration"), or defaultValue when it is
// absent or not a number.
UTILITY_API int config_int(const char* key, int defaultValue);
// The global configuration text of key (section "Configuration"), or defaultValue when absent.
UTILITY_API LightweightString<char> config_string(const char* key, const LightweightString<char>& defaultValue);
UTILITY_API LightweightString<char> config_string(const char* key, const char* defaultValue = "");
// The global configuration flag of key (section "Configuration"), read as RegistryConfig reads
// booleans, or defaultValue when absent or no flag.
UTILITY_API bool config_bool(const char* key, bool defaultValue);
