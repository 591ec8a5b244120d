#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The same identity as cookie with another kind letter ('U' project, 'P' old project, 'E'
// the project's own edit, 'O' its object table). A sub-kind of 255 keeps the cookie's own;
// cookies carry no other here. The null cookie stays null.
EDITING_API Cookie convertCookie(const Cookie& cookie, int kind, int subKind = 255);
