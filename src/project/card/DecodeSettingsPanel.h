#pragma once

#include "OS/Ptr.h"
#include "Zb/NotifyMsg.h"
#include "outside/editorpanels/UIBuilder.h"
#include "outside/toolkit/StandardPanel.h"

class Button;
namespace Zb {
class FileReaderResource;
}

// One file reader's decode settings on the project card's video page: the reader's
// parameters and an Apply button that is active while a change waits to be applied. A change
// not applied is applied when the panel goes. User-interface thread.
class DecodeSettingsPanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(int width, int height, Zb::FileReaderResource* r) : StandardPanel::InitArgs(width, height), reader(r) {}
      // Belongs to the editor's reader registry and outlives the panel.
      Zb::FileReaderResource* reader;
   };

   explicit DecodeSettingsPanel(const InitArgs& args);
   ~DecodeSettingsPanel() override;

   int handleParamChange(const NotifyMsg& message);
   int handleApplyPressed(const NotifyMsg& message);
   void applySettings();

private:
   Zb::FileReaderResource* reader_;
   Zb::Ptr<UIBuilder::Params> params_;
   // The panel's own do-it button.
   Button* apply_ = nullptr;
   bool dirty_ = false;
};
