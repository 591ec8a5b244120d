#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/AssetReference.h"
#include "outside/editing/FM.h"
#include "outside/utility/Cookie.h"

#include <set>
#include <vector>

namespace ZbSarn::SequenceFill {

// The clip sections of the current project made from the regions' clips (records of log type
// 1024 whose "parent" is one of them), each once.
std::set<Cookie> findSections(const std::vector<AssetReference>& regions);

// The dialog's text: for one sequence its name in the text that names it (empty when it
// cannot be opened), for more their number.
LightweightString<wchar_t> makeMessage(const std::vector<Cookie>& sequences);

// The settings the fill runs with.
FM::Rules makeRules();

// After a partial restore in the current project: finds the new clip sections and has the
// user-interface thread offer, in a warning, to fill the sequences with them; the first
// button fills them and shows them in the bin view, the second only closes. Without sections
// it writes one log line and shows nothing. Any thread.
void offer(const std::vector<Cookie>& sequences, const std::vector<AssetReference>& regions);

} // namespace ZbSarn::SequenceFill
