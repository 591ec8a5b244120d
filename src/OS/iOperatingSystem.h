#pragma once

#include "OS/ZbExport.h"

class iHeap;
class iUtils;
class iThreadManager;
class iThreadAtomics;

// The one road to the operating system. Every accessor returns the address of a manager
// that lives inside the OS object for the life of the process; never null, never deleted
// by the caller. The declaration order is part of the contract between deliverables;
// managers join in their fixed places (file manager after the utilities, then process,
// window, system information, hardware, media services, images, shell and MIDI after the
// atomics) as they are built.
class iOperatingSystem
{
public:
   virtual ~iOperatingSystem() = default;

   virtual iHeap* heap() = 0;
   virtual iUtils* utils() = 0;
   virtual iThreadManager* threadMgr() = 0;
   virtual iThreadAtomics* threadAtomics() = 0;
};

// Builds the OS object on the first call (from any thread) and returns it ever after.
HOSTOS_API iOperatingSystem* OS();
