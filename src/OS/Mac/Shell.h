#pragma once

#include "OS/Ptr.h"
#include "OS/iShell.h"

#include <mutex>

// The desktop of the OS object. Built while the OS object is being built: the constructor
// must not call OS() or allocate. The settings stores are made on first request.
class Shell : public iShell
{
public:
   Shell();
   ~Shell() override;

   void revealFiles(const std::vector<LightweightString<wchar_t>>& paths) const override;
   bool viewDocument(const LightweightString<wchar_t>& path) const override;
   Zb::Ptr<iProcess> runProgram(const RunArgs& args) const override;
   LightweightString<wchar_t> getFolderLocation(eFolderLocation which) const override;
   bool hasAdminPrivileges() const override;
   LightweightString<wchar_t> getUserName() const override;
   int messageBox(const LightweightString<wchar_t>& caption, const LightweightString<wchar_t>& text,
                  eMessageButtons buttons, eMessageIcon icon) const override;
   LightweightString<wchar_t> getClipboardText() const override;
   bool setClipboardText(const LightweightString<wchar_t>& text) const override;
   Zb::Ptr<iSettings> getSettings(iSettings::eType type) const override;
   Zb::Ptr<iHostImage> getIconForFile(const LightweightString<wchar_t>& path) const override;
   void setScreensaverActive(bool active) const override;
   bool viewDocumentThen(const LightweightString<wchar_t>& path, const std::function<void(bool)>& outcome) const override;
   void revealFilesThen(const std::vector<LightweightString<wchar_t>>& paths,
                        const std::function<void(bool)>& outcome) const override;

private:
   // Any thread may ask for a store first; each is made once.
   mutable std::once_flag userSettingsMade_;
   mutable std::once_flag globalSettingsMade_;
   mutable Zb::Ptr<iSettings> userSettings_;
   mutable Zb::Ptr<iSettings> globalSettings_;
   // The activity that keeps the screen saver away while it is not allowed; 0 when none.
   mutable uint64_t noScreenSaver_ = 0;
};
