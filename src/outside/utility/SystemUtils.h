#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/ResourceStrings.h"

#include <cstdint>

// Small services of the utility library: the clock, size texts, the floating-point check and
// product-specific texts. Safe from any thread.

// Milliseconds of the monotonic clock.
UTILITY_API double msecsNow();

// A byte count for people: below 1 KB "N bytes", then "K.k KB", "M.m MB", "G.g GB" with one
// decimal (1 KB = 1024 bytes). Without largeSizes gigabytes are the largest unit; with it
// sizes of a terabyte and more are given in "TB".
UTILITY_API LightweightString<wchar_t> bytesAsString(uint64_t bytes, bool largeSizes);

// Sets the floating-point unit to the precision the editor computes with; false when it had
// to change it. Recorded in the journal.
UTILITY_API bool checkAndFixFloatPrecision();

// The resource text of id made specific to this product: "$PRODUCT$" becomes the
// application description.
UTILITY_API LightweightString<wchar_t> makeProductSpecific(ResId id);
