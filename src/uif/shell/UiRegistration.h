#pragma once

#include "outside/toolkit/GlobCreationInfo.h"

class Glob;

// What the program registers with the editor's frameworks: its user-interface component
// types, the types of the project library and of the outside panels, every command table,
// and the theme parameters of the standard widgets. Main thread only.

// The program's, the project library's and the outside panels' component types.
void registerUiTypes();
// The exit filter and every command table.
void registerGlobalFeatures();
// The standard widgets' theme parameters, unless advanced appearance is off ("aa" 0 and
// the preference "Behaviour : Advanced appearance" false).
void registerUIThemeParams();
// Persists the user settings, then the global settings.
void saveSettings();

// Creator of "ContentManagerItem": reveals the record's "LogID" in its bin view; never
// makes a widget.
Glob* revealItemInContentManager(GlobCreationInfo* info);

// Keeps this file's load-time registrations in every link; returns 7.
int bogusFunctionToForceUiTypesLinkage();
