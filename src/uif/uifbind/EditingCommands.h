#pragma once

// Registers the editor's named, key-bindable editing commands with the command map.
void registerEditingCommands();
