#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/WizardStagePanel.h"

class TextLabel;

// The wizard's help page: a title and a video thumbnail whose click opens the maker's online
// tutorials page in the web browser.
class PROJECT_API StartupHelpPanel : public WizardStagePanel
{
public:
   // A picture that calls back when the left button is released over it.
   class PROJECT_API VideoThumbnail : public ImageView
   {
   public:
      class PROJECT_API InitArgs : public GlobCreationInfo
      {
      public:
         InitArgs(int width, int height, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
            : GlobCreationInfo(width, height), callback(callback)
         {
         }
         Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
      };

      explicit VideoThumbnail(const InitArgs& args);
      ~VideoThumbnail() override;

      // The pointing hand (cursor 20) everywhere on the thumbnail.
      int contextCursor(const XY<int>& point) const override;
      // A release of the left button runs the callback (when set) with an empty message and
      // is handled; nothing else is, not even a press.
      int handleEvent(Event& event) override;

   private:
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   };

   explicit StartupHelpPanel(const StandardPanel::InitArgs& args);
   ~StartupHelpPanel() override;

   // Opens the online tutorials page (getTutorialsAddress) in the web browser; 0.
   int handleThumbClick(const NotifyMsg& message);
   // The maker's tutorials page (makerSiteAddress("/tutorials")); empty when the host setting
   // is not a plain host name.
   static LightweightString<wchar_t> getTutorialsAddress();

   TextLabel* getTitleLabel() const { return title_; }
   VideoThumbnail* getThumbnail() const { return thumbnail_; }

private:
   TextLabel* title_ = nullptr;
   VideoThumbnail* thumbnail_ = nullptr;
};
