#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// Gives out cookies that no other call of this process gives out: the number is the time
// in microseconds, raised past the last one given.
class EDITING_API CookieJar
{
public:
   static Cookie makeCookie(char kind);
};

// A new cookie of the kind (the sub-kind is not kept).
EDITING_API Cookie newCookie(char kind, int subKind);
