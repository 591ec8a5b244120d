#pragma once

#include "outside/importexport/ExportVideo.h"
#include "outside/utility/Cookie.h"

#include <set>
#include <vector>

namespace ZbSarn::SequenceFill {

// The clip sections of the current project made from the given clips (records of log type
// 1024 whose "parent" is one of them), each once.
std::set<Cookie> findSections(const std::vector<AssetReference>& regions);

// After a partial restore in the current project: finds the new clip sections and offers,
// in a dialog made on the user-interface thread, to fill the sequences with them. Without
// sections it writes one log line and shows nothing.
void offer(const std::vector<Cookie>& sequences, const std::vector<AssetReference>& regions);

} // namespace ZbSarn::SequenceFill
