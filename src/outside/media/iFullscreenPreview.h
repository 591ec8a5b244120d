#pragma once

#include "OS/iObject.h"

// The full-screen preview of the output as the play manager sees it (UifPlayManager's
// fullscreen-preview slot). The declaration order is part of the contract.
class iFullscreenPreview : public iObject
{
public:
   ~iFullscreenPreview() override = default;

   // Opens the preview when it is closed, closes it when it is open.
   virtual void toggleVisibility() = 0;
   virtual bool isVisible() const = 0;
   virtual bool containsMouse() const = 0;
   // Whether the preview covers the screen the user interface is on.
   virtual bool obscuresUserInterface() const = 0;
};
