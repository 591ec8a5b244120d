#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#ifndef FILM_API
#define FILM_API ZB_EXPORT
#endif
#include "outside/utility/LoggerHandle.h"

#include <utility>
#include <vector>

class configb;

// A pair of cut-list companions (".CDB"): old, then new. An empty side, or the bare ".CDB" of
// no list, is a list of no events.
using CutListPair = std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>;

// Computes the change list from each old list to its new list and writes it whole to output
// (through saveFile). Each companion is a text file of events, one a line; a line that is in
// the new list and not the old is an insertion, one in the old and not the new a deletion. The
// options block is read for "chg_count_start" (the first event number, "0" or "1"). Lines of
// progress go to log. Returns the empty text on success, else an error text (UTF-8): no pairs,
// a companion that is missing or unreadable, an output that cannot be written.
FILM_API LightweightString<char> mr_make_changelist(const std::vector<CutListPair>& pairs,
                                                    const LightweightString<wchar_t>& output, const configb& options,
                                                    const LoggerHandle& log);

// The check of a change list's output file before a run: 0 when it may be written. Non-zero,
// with a log line giving the reason, for an empty path, a path whose folder does not exist or
// is not a folder, or an existing path that is a folder. An existing file is replaced (force
// or not); owner and message are kept for a caller that asks the user (unused here).
FILM_API int outfile_uif_report(const LightweightString<wchar_t>& output, bool force, void* owner,
                                const char* message, int checkCode, int, int);
