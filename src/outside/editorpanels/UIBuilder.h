#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/LightweightVector.h"
#include "Zb/NotifyMsg.h"
#include "ZbResourcesBase/iParam.h"
#include "misc/IdStamp.h"
#include "outside/utility/configb.h"

#include <vector>

class Glob;
class TextBox;

// Builds the editing widgets of a list of parameters: one text box a row, top down, named
// by the parameter's id, with its legend as ghost label.
class EDITORPANELS_API UIBuilder
{
public:
   // The widgets of one list of parameters. The widgets belong to the panel they were built
   // in; a widget that has gone is passed over.
   class EDITORPANELS_API Params : public iObject
   {
   public:
      ~Params() override;
      // Shows the values of the block, by parameter id; ids the block lacks keep their text.
      void restoreState(const configb& values);
      // Writes every shown value into the block under its parameter's id (UTF-8).
      void saveState(configb& values) const;
      // Called with the changed parameter's id as message name on every change the user
      // makes to a widget.
      void addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
      // A widget's text changed (its callback).
      int handleTyped(const NotifyMsg& message);

   private:
      friend class UIBuilder;
      struct Row
      {
         Zb::Ptr<GenericParam::iParam> param;
         TextBox* box = nullptr;
         IdStamp stamp;
      };
      TextBox* live(const Row& row) const;
      std::vector<Row> rows_;
      std::vector<Zb::Ptr<iCallbackBase<int, NotifyMsg>>> listeners_;
   };

   static Zb::Ptr<Params> build(const LightweightVector<Zb::Ptr<GenericParam::iParam>>& parameters, Glob* panel);
};
