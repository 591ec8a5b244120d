/*
 * Turns pointers and modifier bits into display text, keeps the phase list within reach of a
 * 16-bit index, and works out where a moving component stands at a given moment.
 */
#include "outside/tutorials/Tutorial.h"

#include <algorithm>
#include <cstdio>
#include <utility>

LightweightString<wchar_t> Tutorial::Pointer::getDisplayString() const
{
   if (!target.empty())
      return target;
   if (position.x == -1234.0 && position.y == -1234.0)
      return {};
   wchar_t text[96];
   swprintf(text, 96, L"(%.3g, %.3g)", position.x, position.y);
   return LightweightString<wchar_t>(text);
}

LightweightString<wchar_t> Tutorial::Action::asString(uint32_t bit)
{
   // The key-modifier bits of the OS layer's key and mouse events.
   switch (bit) {
   case 0x1000000:
      return L"Shift";
   case 0x2000000:
      return L"Ctrl";
   case 0x100000:
      return L"Cmd";
   case 0x4000000:
      return L"Alt";
   default:
      return {};
   }
}

Tutorial::Tutorial(const LightweightString<wchar_t>& name) : name_(name) {}

Tutorial::Tutorial(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& name)
   : name_(name), id_(id)
{
}

Tutorial::~Tutorial() = default;

Zb::Ptr<Tutorial::Phase> Tutorial::getPhase(uint16_t index)
{
   // The const view selects the other overload; a plain call here would recurse without end.
   return std::as_const(*this).getPhase(index);
}

Zb::Ptr<Tutorial::Phase> Tutorial::getPhase(uint16_t index) const
{
   return index < phases_.size() ? phases_[index] : Zb::Ptr<Phase>();
}

void Tutorial::addPhase(const Zb::Ptr<Phase>& phase)
{
   // The cap leaves 65534 as the highest index, so getPhase's uint16_t can reach every phase added
   // here.
   if (phase && phases_.size() < 0xFFFF)
      phases_.push_back(phase);
}

void Tutorial::removePhase(const Zb::Ptr<Phase>& phase)
{
   phases_.erase(std::remove(phases_.begin(), phases_.end(), phase), phases_.end());
}

XY<double> Tutorial::getComponentPosition(const LightweightString<char>& name, float t) const
{
   for (const UIComponent& c : components_) {
      if (c.name != name)
         continue;
      // With pos1.x 0.2, pos2.x 0.6 and t 0.25, f is 0.25 and x comes out as 0.3; from one second
      // on, f stays 1.
      const double f = t <= 0 ? 0.0 : std::min(1.0, double(t) / kMoveSeconds);
      return XY<double>(c.pos1.x + (c.pos2.x - c.pos1.x) * f, c.pos1.y + (c.pos2.y - c.pos1.y) * f);
   }
   return XY<double>(0.0, 0.0);
}
