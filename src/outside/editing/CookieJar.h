#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// Gives out cookies that no other call of this process gives out: the number is the time
// in microseconds, raised past the last one given.
class EDITING_API CookieJar
{
public:
   static CookieJar* instance();
   static Cookie makeCookie(char kind);

   // The version of the cookies the editor makes for new items (0 at first); kept for
   // whoever reads it.
   void setDefaultCookieVersion(int version);
   int getDefaultCookieVersion() const;

private:
   CookieJar() = default;
};

// A new cookie of the kind (the sub-kind is not kept).
EDITING_API Cookie newCookie(char kind, int subKind);
