#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/gform.h"

class FilmListsPanel;
class configb;

// The change-list options window's pages: general, report and (when the configuration
// offers it) audio, each one form over the film lists panel's options block. A page's form
// is made when the page is first shown. Main thread.
class ChgOptionsTabs : public LazyTabbedDialogue
{
public:
   ChgOptionsTabs(const GlobCreationInfo& info, FilmListsPanel* owner, configb* options);
   ~ChgOptionsTabs() override;

   // The dialogue's height: nine rows of fields under the tabs.
   static int getHeight();
   // Makes the fields and form of the page named by text 10585, 10587 or 10054; any other
   // name makes nothing. Always true.
   bool buildPage(const LightweightString<wchar_t>& name) override;

   gform* getGeneralPage() const { return general_.get(); }
   gform* getReportPage() const { return report_.get(); }
   gform* getAudioPage() const { return audio_.get(); }

   // Opens the options window of the panel: a fixed-size window holding the dialogue, an
   // earlier one of the panel's destroyed first. The panel keeps it in `window`.
   static void open(FilmListsPanel& owner, configb& options, GlobHandle<>& window);

private:
   FilmListsPanel* owner_;
   GlobHandle<gform> general_;
   GlobHandle<gform> report_;
   GlobHandle<gform> audio_;
   configb* options_;
};
