#pragma once

// A widget that brings what it shows up to date when the user interface changes: every
// widget that is one hears GlobManager::handleUIChanges (change flag 8: the language), on
// the user-interface thread, before it is redrawn. It must not make or delete widgets then.
class iUIChangeListener
{
public:
   virtual ~iUIChangeListener() = default;
   virtual void handleUIChange(unsigned flags) = 0;
};
