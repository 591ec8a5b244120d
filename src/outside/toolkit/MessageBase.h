#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

// A message shown to the user: a title and a text.
class TOOLKIT_API MessageBase : public Glob
{
public:
   MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info);
   ~MessageBase() override;

   const UIString& getTitle() const { return title_; }
   const UIString& getText() const { return text_; }

   static void registerUIThemeParams();

private:
   UIString title_;
   UIString text_;
};

// A transient line in the status area.
class TOOLKIT_API StatusMessage : public MessageBase
{
public:
   using MessageBase::MessageBase;
   ~StatusMessage() override;
   static void registerUIThemeParams();
};

// A warning the user must acknowledge.
class TOOLKIT_API Warn : public MessageBase
{
public:
   using MessageBase::MessageBase;
   ~Warn() override;
   static void registerUIThemeParams();
   // Tells the user that a file could not be written (a message naming the path; recorded
   // "Warn::fileWriteFailure").
   static void fileWriteFailure(const LightweightString<wchar_t>& path, Glob* parent);
};
