#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/editing/ProjectSummary.h"

#include <cstdint>

// The editing library's file form of a project summary (not exported): one JSON object.
namespace ProjectSummaryFile {

// The summary in the file, with its cookie; false when the file is missing, refused (not a
// regular file, larger than a metadata file's bound) or not a summary, all but a missing
// file with a log line. A member of the wrong type reads as its default, with a log line.
bool read(const LightweightString<wchar_t>& path, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion);
// Writes the summary and the database version, crash-safe.
bool write(const LightweightString<wchar_t>& path, const Zb::ProjectSummary& summary, uint32_t databaseVersion);

// Now, in the file manager's 100-nanosecond units since 1970.
int64_t now();

} // namespace ProjectSummaryFile
