#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/utility/Cookie.h"

// Something that stands for one asset of the project (a clip, a sequence, a document).
class EDITORPANELS_API iAssetContainer
{
public:
   virtual ~iAssetContainer();
   // The asset's cookie; empty for none.
   virtual Cookie getAssetID() const = 0;
};

// Something that stands for an edit: dragged tiles, viewers.
class EDITORPANELS_API iEditContainer : public iAssetContainer
{
public:
   ~iEditContainer() override;
   // The edit; empty for none.
   virtual EditPtr getEdit() const = 0;
   // Whether the edit is made on the fly (a search result) rather than kept in the project.
   virtual bool isDynamic() const { return false; }
};
