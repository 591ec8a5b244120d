#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/ProjectSummary.h"

#include <cstdint>
#include <string>

// The editing library's file form of a project summary (not exported): one JSON object.
namespace ProjectSummaryFile {

// The summary in the file, with its cookie; false when the file is missing or not a summary.
bool read(const LightweightString<wchar_t>& path, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion);
// Parses the text of a summary file.
bool parse(const std::string& text, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion);
// Writes the summary and the database version, crash-safe.
bool write(const LightweightString<wchar_t>& path, const Zb::ProjectSummary& summary, uint32_t databaseVersion);

// Now, in the file manager's 100-nanosecond units since 1970.
int64_t now();

} // namespace ProjectSummaryFile
