#include "Journal.h"

#include <mutex>

namespace {

std::mutex& journalLock()
{
   static std::mutex lock;
   return lock;
}

// The program's main loop records a few calls on every turn: past this many entries further
// calls are dropped, so a long run keeps its start-up record and bounded memory.
constexpr size_t maxEntries = 100000;

std::vector<Journal::Entry>& journal()
{
   // Never destroyed: services torn down at exit may still record.
   static auto* entries = new std::vector<Journal::Entry>();
   return *entries;
}

} // namespace

namespace Journal {

void record(const char* call, std::initializer_list<std::string> args)
{
   record(call, std::vector<std::string>(args));
}

void record(const char* call, const std::vector<std::string>& args)
{
   std::lock_guard<std::mutex> guard(journalLock());
   if (journal().size() < maxEntries)
      journal().push_back(Entry{call ? call : "", args});
}

std::vector<Entry> entries()
{
   std::lock_guard<std::mutex> guard(journalLock());
   return journal();
}

std::vector<std::string> lines()
{
   std::vector<std::string> out;
   for (const Entry& entry : entries()) {
      std::string line = entry.call;
      if (!entry.args.empty()) {
         line += '(';
         for (size_t i = 0; i < entry.args.size(); ++i)
            line += (i ? ", " : "") + entry.args[i];
         line += ')';
      }
      out.push_back(std::move(line));
   }
   return out;
}

unsigned count(const char* call)
{
   std::lock_guard<std::mutex> guard(journalLock());
   unsigned n = 0;
   for (const Entry& entry : journal())
      n += entry.call == call;
   return n;
}

void clear()
{
   std::lock_guard<std::mutex> guard(journalLock());
   journal().clear();
}

} // namespace Journal
