#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"

#include <cstdint>
#include <vector>

class Checkbox;
class TabbedDialogue;
class TitleMenuButton;
class TitledLUTButton;
namespace Zb {
class FileReaderResource;
}

// The video page of the project card: a row of sub-pages with the project's format and
// monitoring settings, letterboxing, one decode page per file reader that has decode
// parameters, stereoscopic output (while "Behaviour : Stereoscopic 3D" is on) and custom
// output formats. Built once with the card, refreshed each time the card reveals it. It
// draws nothing of its own; its controls' messages go on to its parent, the card's page,
// and reach handleMessageEvent through the card. User-interface thread.
class PROJECT_API ProjectCardVideoPage : public Glob
{
public:
   explicit ProjectCardVideoPage(const GlobCreationInfo& info);
   ~ProjectCardVideoPage() override;

   // The titles of the sub-pages, in order; `readers`, when given, receives the file readers
   // that have a decode sub-page, in sub-page order.
   static std::vector<UIString> subPageTitles(std::vector<Zb::FileReaderResource*>* readers = nullptr);

   // Reloads the full-frame SD box, the VFR box and the proxy playback menu.
   void update();
   // The position of the GPU format menu's entry as a format; 0 without the menu.
   unsigned getSelectedGPUFormat() const;
   // Applies the GPU format menu's choice.
   void setVideoOutputFormat();
   // After a change of the project's state (its change flags); `shown`: the page is on screen.
   void handleProjectStateChange(uint32_t flags, bool shown);
   // Gives a message of one of the page's controls its effect: true when it was one.
   bool handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   // Named messages go on to the parent.
   int handleEvent(Event& event) override;

   TabbedDialogue* getTabSet() const { return tabs_; }

private:
   void buildFormatPage(StandardPanel* format, bool advancedVideo);

   // A child of the page.
   TabbedDialogue* tabs_ = nullptr;
   GlobHandle<Checkbox> fullFrameSDBox_;
   GlobHandle<TitleMenuButton> gpuFormatMenu_;
   // The format of each entry of the GPU format menu, in menu order.
   std::vector<unsigned> gpuFormats_;
   GlobHandle<TitleMenuButton> proxyPlaybackMenu_;
   GlobHandle<TitleMenuButton> secondARCMenu_;
   GlobHandle<TitleMenuButton> firstARCMenu_;
   GlobHandle<Checkbox> vfrBox_;
   GlobHandle<Checkbox> viewLUTBox_;
   GlobHandle<TitledLUTButton> lutButton_;
};
