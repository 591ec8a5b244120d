/*
 * Turns start-up stage codes into progress text for the log and, when commsFileHandle is set, for
 * an outside reader; reportInitProgress takes its wording from asString, so both get the same
 * text.
 */
#include "uif/shell/AppStartupUtils.h"

#include "outside/utility/Log.h"

FILE* AppStartupUtils::commsFileHandle = nullptr;

const char* AppStartupUtils::asString(int code)
{
   switch (code) {
   case eLoading: return "Loading..";
   case eCheckingLibraryVersions: return "Checking library versions..";
   case eLoadingPluginModules: return "Loading plugin modules..";
   case eInitialisingComms: return "Initialising comms subsystem..";
   case eInitialisingDisk: return "Initialising disk subsystem..";
   case eInitialisingVideo: return "Initialising video..";
   case eReadingEditorPreferences: return "Reading editor preferences..";
   case eInitialisingConsole: return "Initialising console..";
   case eInitialisingExternalAudio: return "Initialising external audio subsystem..";
   case eInitialisingPlayEngine: return "Initialising play engine..";
   case eSettingUpEditManager: return "Setting up edit manager..";
   case eBuildingEffectsCatalogue: return "Building effects catalogue..";
   case eInitialisingUserInterface: return "Initialising user interface..";
   case eInitialisingMediaFolders: return "Initialising media folders..";
   case eReadingProjects: return "Reading projects..";
   case eSettingUpAudioMixer: return "Setting up audio mixer..";
   case eComplete: return "Complete";
   // Also reached by 4, a number the enum leaves out: reportInitProgress(4) logs an empty line and
   // writes "4:" to the file.
   default: return "";
   }
}

void AppStartupUtils::reportInitProgress(int code, bool, bool)
{
   const char* text = asString(code);
   if (commsFileHandle) {
      fprintf(commsFileHandle, "%d:%s\n", code, text);
      // Flushed per stage so that a reader sees it at once, not when the buffer fills; stage 6
      // arrives as "6:Initialising video..".
      fflush(commsFileHandle);
   }
   Log("%s\n", text);
}
