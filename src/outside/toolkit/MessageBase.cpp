#include "outside/toolkit/MessageBase.h"

#include "outside/toolkit/Glib.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

MessageBase::MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info)
   : Glob(info), title_(title), text_(text)
{
}

MessageBase::~MessageBase() = default;

void MessageBase::registerUIThemeParams()
{
   Journal::record("MessageBase::registerUIThemeParams");
}

StatusMessage::~StatusMessage() = default;

void StatusMessage::registerUIThemeParams()
{
   Journal::record("StatusMessage::registerUIThemeParams");
}

Warn::~Warn() = default;

void Warn::registerUIThemeParams()
{
   Journal::record("Warn::registerUIThemeParams");
}

void Warn::fileWriteFailure(const LightweightString<wchar_t>& path, Glob*)
{
   Journal::record("Warn::fileWriteFailure", {toUTF8(path).c_str()});
   LightweightString<wchar_t> text(L"Could not write ");
   text += path.c_str();
   makeMessage(UIString(text));
}
