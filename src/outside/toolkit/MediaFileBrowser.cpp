/*
 * Turns the toolkit's file browser into one that reports to an owner glob and filters files by
 * extension. The constructor gives the base a copy of the arguments whose callback messages the
 * owner, then lists the folder once more with the filter in place. From then on a pick travels
 * from the base through that callback to the owner, as long as the owner exists.
 */
#include "outside/toolkit/MediaFileBrowser.h"

#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include <cwchar>

namespace {

// Tells the owner, while it exists, that the browser's pick is made.
class SendToOwner : public iCallbackBase<int, NotifyMsg>
{
public:
   SendToOwner(Glob* owner, Glob* browser) : owner_(owner), browser_(browser) {}
   int execute(const NotifyMsg&) override
   {
      Glob* owner = owner_.get();
      return owner ? sendMsg(owner, browser_, FileBrowserBase::fileBrowserSelectedMsg) : 0;
   }

private:
   GlobHandle<Glob> owner_;
   Glob* browser_;
};

} // namespace

MediaFileBrowser::InitArgs::InitArgs(Glob* o, const LightweightString<wchar_t>& folder, const UIString& t,
                                     const std::vector<LightweightString<wchar_t>>& e)
   : FileBrowserBase::InitArgs(folder, WidgetCallback(), 24 * UifStd::getRowHeight(), 16 * UifStd::getRowHeight()),
     owner(o),
     title(t),
     extensions(e)
{
}

// The base takes its callback at construction, so it is swapped in a copy beforehand. The browser
// is not built yet at this point: its pointer may be stored but not used.
MediaFileBrowser::InitArgs MediaFileBrowser::toOwner(const InitArgs& args, MediaFileBrowser* browser)
{
   InitArgs sending = args;
   sending.callback = WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new SendToOwner(args.owner, browser)), {});
   return sending;
}

MediaFileBrowser::MediaFileBrowser(const InitArgs& args)
   : FileBrowserBase(toOwner(args, this)), title_(args.title), extensions_(args.extensions)
{
   setIdString("MediaFileBrowser");
   setContextString(title_.getString());
   setTitle(title_.getString());
   // The base listed the folder before the extensions were known.
   setFolder(args.folder);
}

MediaFileBrowser::~MediaFileBrowser() = default;

bool MediaFileBrowser::accepts(const LightweightString<wchar_t>& path, bool isFolder) const
{
   if (isFolder || extensions_.empty())
      return true;
   // The dot is sought after the last slash only: "/a.b/clip" has no extension and is refused,
   // while "/a/take.WAV" gives "WAV" and matches "wav".
   const wchar_t* name = std::wcsrchr(path.c_str(), L'/');
   const wchar_t* dot = std::wcsrchr(name ? name : path.c_str(), L'.');
   if (!dot)
      return false;
   const LightweightString<wchar_t> extension(dot + 1);
   for (const LightweightString<wchar_t>& wanted : extensions_)
      if (::wcscasecmp(wanted.c_str(), extension.c_str()) == 0)
         return true;
   return false;
}
