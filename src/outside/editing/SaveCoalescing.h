#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/editing/EditManager.h"

class Edit;

// Saves held back while a ProjDbModificationCoalescer lives on the thread (a batch import):
// the project's external ids are written once when the outermost coalescer ends rather than
// on every change, and an edit made under the coalescer is written at
// EditManager::flushChanges (or that end) rather than on every change. In memory every
// change is at once where readers see it. The modifications reported meanwhile on the
// thread reach the project listeners as one batch when the outermost coalescer ends, after
// the writes. Internal to the editing library.
struct SaveCoalescing
{
   // Whether a coalescer lives on this thread.
   static bool active();
   static void begin();
   // Ends one; the outermost writes everything held back.
   static void end();

   // Holds back the save of an edit made under a coalescer (called by the edit with its lock
   // held); false when no coalescer lives on this thread, and the edit is to be written now.
   static bool holdSave(const Edit& edit);
   // Writes the edits held back, by any thread.
   static void storeHeldEdits();
   // Writes the edit held back for that file now, before the file is read.
   static void storeHeldEdit(const LightweightString<wchar_t>& file);
   // Forgets the edit held back for that file: its file is being deleted.
   static void dropHeldEdit(const LightweightString<wchar_t>& file);
   // Writes the external ids held back (ExtIDMgr).
   static void storeExternalIDs();
   // Reports a recorded modification to the project listeners: at once as a batch of its
   // own, or with the thread's batch when a coalescer lives on it. Call with no lock of
   // the engine held.
   static void reportModification(const EditManager::Modification& modification);

private:
   // Writes an edit held back; its later saves are no longer held.
   static void write(Edit& edit);
};
