#pragma once

#include "OS/LightweightString.h"
#include "OS/iHostImage.h"
#include "OS/iProcessManager.h"
#include "OS/iSettings.h"

#include <functional>
#include <vector>

// The desktop: file browser, documents and web addresses, standard folders, the user's
// name, modal message boxes, the clipboard, the two settings stores and file icons.
class iShell : public iObject
{
public:
   enum eFolderLocation
   {
      eDocuments = 0,
      eHome = 1,
      eDesktop = 2,
      eResources = 3,
      eUserData = 4,
      eMovies = 5,
      ePictures = 6,
      eMusic = 7
   };

   enum eMessageButtons
   {
      eNo = 0,
      eOk = 1,
      eYesNo = 2,
      eOkCancel = 3,
      eNoYes = 4,
      eCancelOk = 5
   };

   enum eMessageIcon
   {
      eIconNone = 0,
      eIconWarning = 1,
      eIconQuestion = 2,
      eIconExclamation = 3,
      eIconInformation = 4,
      eIconCritical = 5
   };

   // Message box results.
   enum eMessageResult
   {
      eResultNone = 0,
      eResultYes = 1,
      eResultNo = 2,
      eResultCancel = 3,
      eResultOk = 4
   };

   struct RunArgs
   {
      LightweightString<wchar_t> path;
      LightweightString<wchar_t> arguments;
   };

   virtual void revealFiles(const std::vector<LightweightString<wchar_t>>& paths) const = 0;
   virtual bool viewDocument(const LightweightString<wchar_t>& path) const = 0;
   virtual Zb::Ptr<iProcess> runProgram(const RunArgs& args) const = 0;
   virtual LightweightString<wchar_t> getFolderLocation(eFolderLocation which) const = 0;
   virtual bool hasAdminPrivileges() const = 0;
   virtual LightweightString<wchar_t> getUserName() const = 0;
   virtual int messageBox(const LightweightString<wchar_t>& caption, const LightweightString<wchar_t>& text,
                          eMessageButtons buttons, eMessageIcon icon) const = 0;
   virtual LightweightString<wchar_t> getClipboardText() const = 0;
   virtual bool setClipboardText(const LightweightString<wchar_t>& text) const = 0;
   virtual Zb::Ptr<iSettings> getSettings(iSettings::eType type) const = 0;
   virtual Zb::Ptr<iHostImage> getIconForFile(const LightweightString<wchar_t>& path) const = 0;
   virtual void setScreensaverActive(bool active) const = 0;
   // As viewDocument; then outcome is told, on any thread, whether the document or address
   // was handed to an application that shows it (false when none could be started, as on a
   // machine without a web browser).
   virtual bool viewDocumentThen(const LightweightString<wchar_t>& path, const std::function<void(bool)>& outcome) const = 0;
   // As revealFiles; then outcome is told, on any thread, whether the desktop's file viewer
   // was started on them (false when none could be, or when revealFiles would do nothing).
   virtual void revealFilesThen(const std::vector<LightweightString<wchar_t>>& paths,
                                const std::function<void(bool)>& outcome) const = 0;
};
