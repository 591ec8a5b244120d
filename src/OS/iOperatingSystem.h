#pragma once

#include "OS/ZbExport.h"

class iHeap;
class iUtils;
class iFileManager;
class iThreadManager;
class iThreadAtomics;
class iProcessManager;
class iWindowManager;
class iSystemInfo;
class iHardwareManager;
class iMediaServices;
class iImageManager;
class iShell;
class iMIDI;

// The one road to the operating system. Every accessor returns the address of a manager
// that lives inside the OS object for the life of the process; never null, never deleted
// by the caller. The declaration order is part of the contract between deliverables.
class iOperatingSystem
{
public:
   virtual ~iOperatingSystem() = default;

   virtual iHeap* heap() = 0;
   virtual iUtils* utils() = 0;
   virtual iFileManager* fileMgr() = 0;
   virtual iThreadManager* threadMgr() = 0;
   virtual iThreadAtomics* threadAtomics() = 0;
   virtual iProcessManager* processMgr() = 0;
   virtual iWindowManager* windowMgr() = 0;
   virtual iSystemInfo* systemInfo() = 0;
   virtual iHardwareManager* hardwareMgr() = 0;
   virtual iMediaServices* mediaServices() = 0;
   virtual iImageManager* imageManager() = 0;
   virtual iShell* shell() = 0;
   virtual iMIDI* midi() = 0;
};

// Builds the OS object on the first call (from any thread) and returns it ever after.
HOSTOS_API iOperatingSystem* OS();
