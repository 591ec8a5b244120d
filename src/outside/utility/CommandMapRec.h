#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"

#include <cstdint>
#include <vector>

class VobClient;

// A key as the key bindings know it: a companion key held with it (0 for none), the key
// code (the OS key code with its modifier bits) and a third word (0 in every default key).
struct ComplexKeyboardEvent
{
   ComplexKeyboardEvent() = default;
   ComplexKeyboardEvent(uint32_t companion, uint32_t key, uint32_t extra = 0)
      : companion_(companion), key_(key), extra_(extra)
   {
   }

   bool operator==(const ComplexKeyboardEvent& other) const
   {
      return companion_ == other.companion_ && key_ == other.key_ && extra_ == other.extra_;
   }

   uint32_t companion_ = 0;
   uint32_t key_ = 0;
   uint32_t extra_ = 0;
};

// Whether a companion word names a key that must be held (a character key); 0 and the
// other words are kept with the key but ask for nothing held.
inline bool isHeldKey(uint32_t companion)
{
   return companion != 0 && companion < 0x10000;
}

// One default key of a command: a flag byte (0: in force; 1: the empty item, or a key
// recorded but not in force) and the key.
struct MapItem
{
   // The empty item: no key.
   MapItem() = default;
   MapItem(uint8_t flag, uint32_t companion, uint32_t key, uint32_t extra = 0)
      : flag_(flag), key_(companion, key, extra)
   {
   }

   bool inForce() const { return flag_ == 0; }

   uint8_t flag_ = 1;
   ComplexKeyboardEvent key_;
};

namespace Cmd {

// How a command is called: 0 a single call; 1 and 2 start and end a change bracketed over
// a key press.
enum eCallType : int32_t
{
   eSingleCall = 0,
   eStartCall = 1,
   eEndCall = 2
};

// What a command function is called with.
struct Context
{
   Context() = default;
   Context(eCallType callType, VobClient* client = nullptr, uint64_t data = 0)
      : callType_(callType), client_(client), data_(data)
   {
   }

   eCallType callType_ = eSingleCall;
   // The viewer or timeline widget the command came from, or null.
   VobClient* client_ = nullptr;
   // The data word of the registered Function (the command's integer argument).
   uint64_t data_ = 0;
};

using CommandFn = void (*)(const Context&);

// A command function with its data word. A function without parameters is registered as
// (contextlessCommandRedirector, its address); the second constructor builds that pair.
struct UTILITY_API Function
{
   Function() = default;
   Function(CommandFn fn, uint64_t data = 0) : fn_(fn), data_(data) {}
   explicit Function(void (*contextless)())
      : fn_(contextlessCommandRedirector), data_(reinterpret_cast<uint64_t>(contextless))
   {
   }

   // Calls the function whose address is the context's data word.
   static void contextlessCommandRedirector(const Context& context);

   // Calls fn_ with context, its data word replaced by data_; nothing without a function.
   void call(const Context& context) const;

   explicit operator bool() const { return fn_ != nullptr; }

   CommandFn fn_ = nullptr;
   uint64_t data_ = 0;
};

// How a command is shown: display name, description and the group it is listed under.
struct Presentation
{
   Presentation() = default;
   Presentation(const UIString& name, const UIString& description = UIString(),
                const UIString& group = UIString())
      : name_(name), description_(description), group_(group)
   {
   }

   UIString name_;
   UIString description_;
   UIString group_;
};

} // namespace Cmd

// The command library's scope word, handed over unchanged.
enum eCmdScope : unsigned
{
   eCmdScopeNone = 0,
   eCmdScopeGlobal = 2,
   eCmdScopeNudge = 3
};

// A command as registered with the CommandMap: name, function, presentation, scope and
// default keys. A record made with a presentation always carries at least one key item
// (the empty item when no key is given).
class UTILITY_API CommandMapRec
{
public:
   CommandMapRec() = default;
   CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function);
   CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function,
                 const Cmd::Presentation& presentation, unsigned scope, const MapItem& defaultKey);
   CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function,
                 const Cmd::Presentation& presentation, unsigned scope, const std::vector<MapItem>& defaultKeys);

   LightweightString<char> name_;
   Cmd::Function function_;
   Cmd::Presentation presentation_;
   unsigned scope_ = eCmdScopeNone;
   std::vector<MapItem> defaultKeys_;
};
