#include "outside/editorpanels/Tools.h"

#include "outside/utility/Journal.h"

#include <string>

Toolbox::Toolbox(const configb&, int width, int height) : Glob(width, height)
{
   Journal::record("Toolbox::Toolbox", {std::to_string(width), std::to_string(height)});
}

void ExternalAppManagerPanel::registerTypes()
{
   Journal::record("ExternalAppManagerPanel::registerTypes");
}

void ExportPanel::registerTypes()
{
   Journal::record("ExportPanel::registerTypes");
}

void SharkGenerator::registerTypes()
{
   Journal::record("SharkGenerator::registerTypes");
}

void SoundMonitorPanel::registerTypes()
{
   Journal::record("SoundMonitorPanel::registerTypes");
}

void viewblok::registerTypes()
{
   Journal::record("viewblok::registerTypes");
}

Glob* LanguageSetupPanel::create(GlobCreationInfo*)
{
   Journal::record("LanguageSetupPanel::create");
   return nullptr;
}

Glob* TestOutputsPanel::create(GlobCreationInfo*)
{
   Journal::record("TestOutputsPanel::create");
   return nullptr;
}

Glob* KeyBindingPanel::create(GlobCreationInfo*)
{
   Journal::record("KeyBindingPanel::create");
   return nullptr;
}

Glob* VoiceOverPanel::create(GlobCreationInfo*)
{
   Journal::record("VoiceOverPanel::create");
   return nullptr;
}

void FixedAudioMixer::registerTypes()
{
   Journal::record("FixedAudioMixer::registerTypes");
}

void registerEffectsPanels()
{
   Journal::record("registerEffectsPanels");
}

void SoundMonitorPanel::show()
{
   Journal::record("SoundMonitorPanel::show");
}

Glob* CompoundEffectPanel::create(GlobCreationInfo*)
{
   Journal::record("CompoundEffectPanel::create");
   return nullptr;
}

void CompoundEffectPanel::configurePlayMachineCurrentEffect()
{
   Journal::record("CompoundEffectPanel::configurePlayMachineCurrentEffect");
}

void CompoundEffectPanel::showEffectsBrowser()
{
   Journal::record("CompoundEffectPanel::showEffectsBrowser");
}

Glob* MagnifyTool::create(GlobCreationInfo*)
{
   Journal::record("MagnifyTool::create");
   return nullptr;
}

void FXGraphTool::show()
{
   Journal::record("FXGraphTool::show");
}

void ImportController::quickImport(const Cmd::Context&)
{
   Journal::record("ImportController::quickImport");
}

void ImportController::batchImport()
{
   Journal::record("ImportController::batchImport");
}

void tidyTools()
{
   Journal::record("tidyTools");
}
