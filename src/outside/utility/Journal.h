#pragma once

#include "OS/ZbExport.h"

#include <initializer_list>
#include <string>
#include <vector>

// The one ordered record of calls into the editor's services that only need to be made
// (engine start-up, registrations of outside panels). Each stand-in of such a service
// records its call here with its arguments as text; tests read the record back in order.
// Safe from any thread. The record holds at most 100,000 entries; later calls are dropped.
namespace Journal {

struct Entry
{
   std::string call;              // "BinManager::instance", "play_init"
   std::vector<std::string> args; // each argument as text
};

UTILITY_API void record(const char* call, std::initializer_list<std::string> args = {});
UTILITY_API void record(const char* call, const std::vector<std::string>& args);

// Every entry so far, oldest first.
UTILITY_API std::vector<Entry> entries();

// Every entry as one line "call" or "call(arg1, arg2)", oldest first.
UTILITY_API std::vector<std::string> lines();

// Whether a call was recorded, and how often.
UTILITY_API unsigned count(const char* call);

UTILITY_API void clear();

} // namespace Journal
