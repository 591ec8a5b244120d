#pragma once

#include "OS/Mac/FileManager.h"
#include "OS/Mac/HardwareManager.h"
#include "OS/Mac/ImageManager.h"
#include "OS/Mac/MediaServices.h"
#include "OS/Mac/MIDI.h"
#include "OS/Mac/ProcessManager.h"
#include "OS/Mac/Shell.h"
#include "OS/Mac/SystemInfo.h"
#include "OS/Mac/ThreadAtomics.h"
#include "OS/Mac/ThreadManager.h"
#include "OS/Mac/Utils.h"
#include "OS/Mac/WindowManager.h"
#include "OS/Shared/Heap.h"
#include "OS/iOperatingSystem.h"

class NSAutoreleasePool;

// The process-wide OS object. Members are built in declaration order while OS() is still
// inside its one-time initialisation, so none of them may call OS() or allocate through the
// module allocation operators; they take memory from malloc only. Never destroyed.
class HostOS : public iOperatingSystem
{
public:
   HostOS();
   ~HostOS() override;
   HostOS(const HostOS&) = delete;
   HostOS& operator=(const HostOS&) = delete;

   iHeap* heap() override { return &heap_; }
   iUtils* utils() override { return &utils_; }
   iFileManager* fileMgr() override { return &fileMgr_; }
   iThreadManager* threadMgr() override { return &threadMgr_; }
   iThreadAtomics* threadAtomics() override { return &threadAtomics_; }
   iProcessManager* processMgr() override { return &processMgr_; }
   iWindowManager* windowMgr() override { return &windowMgr_; }
   iSystemInfo* systemInfo() override { return &systemInfo_; }
   iHardwareManager* hardwareMgr() override { return &hardwareMgr_; }
   iMediaServices* mediaServices() override { return &mediaServices_; }
   iImageManager* imageManager() override { return &imageManager_; }
   iShell* shell() override { return &shell_; }
   iMIDI* midi() override { return &midi_; }

private:
   FileManager fileMgr_;
   Zb::OsHeap heap_;
   Utils utils_;
   ThreadManager threadMgr_;
   ThreadAtomics threadAtomics_;
   NSAutoreleasePool* autoreleasePool_ = nullptr;
   WindowManager windowMgr_;
   SystemInfo systemInfo_;
   ProcessManager processMgr_;
   Shell shell_;
   MediaServices mediaServices_;
   ImageManager imageManager_;
   HardwareManager hardwareMgr_;
   MIDI midi_;
};
