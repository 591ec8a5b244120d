#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iObject.h"

// A file offered to other applications by dragging it out of a window. The file may still
// be being written when the drag starts; the window waits for it when the button is released.
class iFileHolder : public iObject
{
public:
   ~iFileHolder() override = default;

   // The file's full path.
   virtual LightweightString<wchar_t> getFileName() const = 0;
   // Returns once the file is on disk (a holder whose file is produced by a background task
   // waits for that task); true when the file exists. Called on a helper thread while the
   // main thread holds the mouse release back.
   virtual bool waitForAvailability() const = 0;
};
