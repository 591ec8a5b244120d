#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

#include <vector>

class TitleMenuButton;
class TitledComboBox;

// The audio page of the project card: the project's hardware sample rate (shown, not
// chosen), the soft-cut duration, the monitor output delay and, when the configuration asks
// for it ("ShowSRCSetting" 1), the sample-rate-conversion level. Built once with the card,
// refreshed each time the card reveals it. It draws nothing of its own; its controls'
// messages go on to its parent, the card's page, and reach handleMessageEvent through the
// card. User-interface thread.
class PROJECT_API ProjectCardAudioPage : public Glob
{
public:
   explicit ProjectCardAudioPage(const GlobCreationInfo& info);
   ~ProjectCardAudioPage() override;

   // Reloads every control from its setting.
   void update();
   // Stores a soft-cut duration typed and not yet entered, as Return would; the card calls it
   // when the page is left.
   void commitTypedText();
   // Gives a message of one of the page's controls its effect: true when it was one.
   bool handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   // Named messages go on to the parent.
   int handleEvent(Event& event) override;

private:
   void storeSoftCut();

   // Children of the page, gone with it.
   TitleMenuButton* sampleRateMenu_ = nullptr;
   TitledComboBox* softCutBox_ = nullptr;
   TitleMenuButton* monitorDelayMenu_ = nullptr;
   // Null unless "ShowSRCSetting" is 1.
   TitleMenuButton* srcMenu_ = nullptr;
   // The display texts of the supported project hardware sample rates, in order.
   std::vector<UIString> sampleRates_;
};
