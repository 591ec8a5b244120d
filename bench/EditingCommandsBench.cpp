// Registering the editing command table (8 video and 16 audio tracks) against a loop that
// registers the same records from a ready array; and one editing command run by name on the
// play machine.
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "uif/uifbind/EditingCommands.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The records registerEditingCommands adds, copied from the map after its first call.
const std::vector<CommandMapRec>& editingRecords()
{
   static const std::vector<CommandMapRec> records = [] {
      Vob::setMaxNumChans(1, 8);
      Vob::setMaxNumChans(2, 16);
      const size_t before = CommandMap::instance()->getCommands().size();
      registerEditingCommands();
      const std::vector<CommandMapRec> all = CommandMap::instance()->getCommands();
      return std::vector<CommandMapRec>(all.begin() + long(before), all.end());
   }();
   return records;
}

// Goal: at most 1.3 x BM_RegisterSameRecordsFromAnArray, or what costs the rest. What costs it:
// the table is built as it is registered, for the tracks set up (8 video, 16 audio) and the
// behaviours the user's preferences turn on, each record given its texts and keys then, where
// the array loop registers records made beforehand.
void BM_RegisterEditingCommands(benchmark::State& state)
{
   editingRecords();
   for (auto _ : state)
      registerEditingCommands();
}
BENCHMARK(BM_RegisterEditingCommands)->Unit(benchmark::kMicrosecond);

// The records the table registers, under names of their own, registered in a plain loop.
void BM_RegisterSameRecordsFromAnArray(benchmark::State& state)
{
   std::vector<CommandMapRec> records;
   for (CommandMapRec rec : editingRecords()) {
      LightweightString<char> name("array.");
      name += rec.name_.c_str();
      rec.name_ = name;
      records.push_back(rec);
   }
   for (auto _ : state)
      for (const CommandMapRec& rec : records)
         CommandMap::instance()->registerCommand(rec);
   state.counters["records"] = double(records.size());
}
BENCHMARK(BM_RegisterSameRecordsFromAnArray)->Unit(benchmark::kMicrosecond);

void BM_NudgeForwardByName(benchmark::State& state)
{
   editingRecords();
   EditModifier edit = EditManager::makeNewClip(1, 2, 3600, Zb::eFrameRate25, Cookie());
   Zb::Ptr<Vob> view(new Vob(edit.getEdit()));
   set_console_focus(view.get());
   const Cmd::Context context(Cmd::eSingleCall);
   int64_t calls = 0;
   for (auto _ : state) {
      CommandMap::instance()->callCommand("Nudge forward", context);
      if (++calls % 10000 == 0) {
         // The journal keeps at most 100,000 lines; emptying it keeps each call recording.
         state.PauseTiming();
         Journal::clear();
         view->setCurrentTime(0);
         state.ResumeTiming();
      }
   }
   set_console_focus(nullptr);
}
BENCHMARK(BM_NudgeForwardByName);

} // namespace
