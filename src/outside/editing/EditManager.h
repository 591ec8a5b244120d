#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/FrameRate.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// Makes and opens the edits of the current project (Zb::CurrentProject). Each edit lives in
// the file "<cookie text>.edit" of the project's folder; an edit open anywhere in the
// process is one object, shared by every handle on it. Safe from any thread.
class EDITING_API EditManager
{
public:
   // A new clip of the given tracks and length (seconds), counted in rate (none: the
   // project's frame rate), stored under cookie; a null cookie gets a new 'E' cookie. An
   // empty modifier when cookie is not an edit's ('E') cookie, an edit of that cookie
   // exists already, or the file cannot be written.
   static EditModifier makeNewClip(int32_t videoTracks, int32_t audioTracks, double length, Zb::FrameRate rate,
                                   const Cookie& cookie);
   // The open edit of cookie; empty when the project has none.
   static EditPtr openEdit(const Cookie& cookie, eOpenFlags flags = eOpenNormal);
   // Whether the current project holds an edit of cookie.
   static bool exists(const Cookie& cookie);
   // A cookie of kind 'E' that no edit of the current project has.
   static Cookie newEditCookie();
   // Writes pending changes of open edits. Every change is written at once already, so
   // this only records the call ("EditManager::flushChanges" with the flag).
   static void flushChanges(bool flag);

private:
   // The edit stored in file; null when the file is not an edit of cookie.
   static Zb::Ptr<Edit> load(const Cookie& cookie, const LightweightString<wchar_t>& file);
};
