#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"

// A client of a view that shows it as an image (a still viewer): the export command offers
// such a view's own export menu. The widget that is the client is also a Glob.
class EDITORPANELS_API iImageViewClient : public VobClient
{
public:
   ~iImageViewClient() override;
};
