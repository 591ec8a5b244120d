#include "outside/toolkit/MessageBase.h"

#include "outside/utility/Journal.h"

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
