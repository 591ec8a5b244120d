#pragma once

#include "OS/LightweightString.h"

// The address of a page of the maker's web site: "https://", the host of the global setting
// "MakerWebHost" (default "www.example.com") and the path ("/tutorials"). Empty, with a log
// line, when the setting is not a plain host name (letters, digits, ".", "-", a ":" port), so
// that a setting cannot lead the address to another scheme, user or path.
LightweightString<wchar_t> makerSiteAddress(const char* path);
