#include "OS/Mac/Shell.h"

Shell::Shell() = default;
Shell::~Shell() = default;

void Shell::revealFiles(const std::vector<LightweightString<wchar_t>>&) const
{
}

bool Shell::viewDocument(const LightweightString<wchar_t>&) const
{
   return false;
}

Zb::Ptr<iProcess> Shell::runProgram(const RunArgs&) const
{
   return {};
}

LightweightString<wchar_t> Shell::getFolderLocation(eFolderLocation) const
{
   return {};
}

bool Shell::hasAdminPrivileges() const
{
   return false;
}

LightweightString<wchar_t> Shell::getUserName() const
{
   return {};
}

int Shell::messageBox(const LightweightString<wchar_t>&, const LightweightString<wchar_t>&, eMessageButtons, eMessageIcon) const
{
   return {};
}

LightweightString<wchar_t> Shell::getClipboardText() const
{
   return {};
}

bool Shell::setClipboardText(const LightweightString<wchar_t>&) const
{
   return false;
}

Zb::Ptr<iSettings> Shell::getSettings(iSettings::eType) const
{
   return {};
}

Zb::Ptr<iHostImage> Shell::getIconForFile(const LightweightString<wchar_t>&) const
{
   return {};
}

void Shell::setScreensaverActive(bool) const
{
}
