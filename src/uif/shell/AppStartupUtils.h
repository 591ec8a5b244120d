#pragma once

#include "OS/ZbExport.h"

#include <cstdio>

// The stages of the editor's start-up, as shown to the user and written to the log.
class AppStartupUtils
{
public:
   enum eLaunchCode
   {
      eLoading = 0,
      eCheckingLibraryVersions = 1,
      eLoadingPluginModules = 2,
      eInitialisingComms = 3,
      eInitialisingDisk = 5,
      eInitialisingVideo = 6,
      eReadingEditorPreferences = 7,
      eInitialisingConsole = 8,
      eInitialisingExternalAudio = 9,
      eInitialisingPlayEngine = 10,
      eSettingUpEditManager = 11,
      eBuildingEffectsCatalogue = 12,
      eInitialisingUserInterface = 13,
      eInitialisingMediaFolders = 14,
      eReadingProjects = 15,
      eSettingUpAudioMixer = 16,
      eComplete = 17
   };

   // The stage's text; the empty text for a value that names no stage.
   static const char* asString(int code);

   // Logs the stage's text as one line; when commsFileHandle is set, also writes
   // "<code>:<text>" to it for whoever watches the start-up from outside.
   static void reportInitProgress(int code, bool = false, bool = false);

   // Null unless something outside the program sets it.
   ZB_EXPORT static FILE* commsFileHandle;
};
