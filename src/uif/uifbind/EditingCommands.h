#pragma once

#include "outside/utility/CommandMapRec.h"

// Registers the editor's named, key-bindable editing commands with the command map: the
// per-track, play-speed and live-cut families, then the fixed table. Called once, at
// start-up, on the user-interface thread.
void registerEditingCommands();

// The families, each registered in its order (the first two answer true).
bool registerTrackCommands();
bool registerPlaySpeedCommands();
void registerLiveCutCommands();

// The function of every play-speed command: the context's argument in percent.
void setPlaySpeed(const Cmd::Context& context);
// Steps the playback media quality through its three levels.
void setProxyLevel();
