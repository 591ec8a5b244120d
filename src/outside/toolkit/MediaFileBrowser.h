#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/FileBrowserBase.h"

#include <vector>

// The editor's browser of media files: a file browser with a title that lists folders and
// the files of its extensions only (letter case ignored; an empty list: every file), lets
// the user pick only such a file, and sends fileBrowserSelectedMsg to its owner when the
// user chooses one. The owner reads the pick with getSelectedFileW and deletes the browser.
class TOOLKIT_API MediaFileBrowser : public FileBrowserBase
{
public:
   class TOOLKIT_API InitArgs : public FileBrowserBase::InitArgs
   {
   public:
      // Extensions without the dot ("wav").
      InitArgs(Glob* owner, const LightweightString<wchar_t>& folder, const UIString& title,
               const std::vector<LightweightString<wchar_t>>& extensions);
      Glob* owner;
      UIString title;
      std::vector<LightweightString<wchar_t>> extensions;
   };

   explicit MediaFileBrowser(const InitArgs& args);
   ~MediaFileBrowser() override;

   const UIString& getTitle() const { return title_; }
   const std::vector<LightweightString<wchar_t>>& getExtensions() const { return extensions_; }

protected:
   bool accepts(const LightweightString<wchar_t>& path, bool isFolder) const override;

private:
   static InitArgs toOwner(const InitArgs& args, MediaFileBrowser* browser);

   UIString title_;
   std::vector<LightweightString<wchar_t>> extensions_;
};
