/*
 * Makes a file browser that reports its picks to an owner widget and turns the current pick into
 * import items. The callback has to exist before the browser, whose arguments carry it, so make
 * creates it first and tells it the browser afterwards.
 */
#include "outside/editorpanels/ImportFileBrowser.h"

#include "outside/importexport/Importer.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

namespace {

// Tells the owner of a pick with the browser as sender, so the owner knows its own browser.
class PickCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit PickCallback(Glob* owner) : owner_(owner) {}
   void setBrowser(Glob* browser) { browser_.set(browser); }
   int execute(const NotifyMsg&) override
   {
      // The owner is held by a handle: a pick made after it has gone sends nothing and returns 0.
      return owner_.valid() ? sendMsg(owner_.get(), browser_.get(), FileBrowserBase::fileBrowserSelectedMsg) : 0;
   }

private:
   GlobHandle<Glob> owner_;
   GlobHandle<Glob> browser_;
};

} // namespace

ImportFileBrowser* ImportFileBrowser::make(Glob* owner, const LightweightString<wchar_t>& folder)
{
   Zb::Ptr<PickCallback> pick(new PickCallback(owner));
   InitArgs args(folder, WidgetCallback(pick, fileBrowserSelectedMsg), 24 * UifStd::getRowHeight(), 18 * UifStd::getRowHeight());
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   auto* browser = new ImportFileBrowser(args);
   // Without this step the message would reach the owner with no browser as its sender.
   pick->setBrowser(browser);
   return browser;
}

ImportFileBrowser::ImportFileBrowser(const InitArgs& args) : FileBrowserBase(args)
{
   setIdString("ImportFileBrowser");
}

ImportFileBrowser::~ImportFileBrowser() = default;

ImportItems ImportFileBrowser::getChosenItems() const
{
   const LightweightString<wchar_t> chosen = getSelectedFileW();
   return chosen.empty() ? ImportItems() : Importer::expandFolders({chosen});
}
