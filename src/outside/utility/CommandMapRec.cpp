/*
 * Builds command records and calls command functions, giving both kinds of function, with and
 * without a context, one calling form.
 */
#include "outside/utility/CommandMapRec.h"

namespace Cmd {

// The data word carries a function address here, not an argument, so only a Function built from a
// parameterless function should use this; a zero word does nothing.
void Function::contextlessCommandRedirector(const Context& context)
{
   if (auto function = reinterpret_cast<void (*)()>(context.data_))
      function();
}

void Function::call(const Context& context) const
{
   if (!fn_)
      return;
   // The caller's context is const, so the data word is replaced in a copy; call type and client
   // pass through.
   Context withData(context);
   withData.data_ = data_;
   fn_(withData);
}

} // namespace Cmd

CommandMapRec::CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function)
   : name_(name), function_(function)
{
}

CommandMapRec::CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function,
                             const Cmd::Presentation& presentation, unsigned scope, const MapItem& defaultKey)
   : name_(name), function_(function), presentation_(presentation), scope_(scope), defaultKeys_{defaultKey}
{
}

CommandMapRec::CommandMapRec(const LightweightString<char>& name, const Cmd::Function& function,
                             const Cmd::Presentation& presentation, unsigned scope,
                             const std::vector<MapItem>& defaultKeys)
   : name_(name), function_(function), presentation_(presentation), scope_(scope), defaultKeys_(defaultKeys)
{
   // Keeps the rule that a record with a presentation has at least one key item.
   if (defaultKeys_.empty())
      defaultKeys_.push_back(MapItem());
}
