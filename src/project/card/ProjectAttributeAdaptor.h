#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/AdaptorBase.h"

// Binds a text widget to one option of the open project (EditManager::ProjOpts()), named by
// its key. Setting stores the option; the project's options file is written when the
// options are saved. User-interface thread.
class PROJECT_API ProjectAttributeAdaptor : public ValAdaptorBase<LightweightString<char>>
{
public:
   explicit ProjectAttributeAdaptor(const LightweightString<char>& key);
   ~ProjectAttributeAdaptor() override;

   // The option's string; empty when the project has no such option.
   LightweightString<char> getDataValue() override;
   // Stores the value under the key; always true.
   bool requestSetNewDataValue(const LightweightString<char>& value, DataChangeType changeType) override;

private:
   LightweightString<char> key_;
};
