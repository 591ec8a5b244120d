#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

#ifndef TUTORIALS_API
#define TUTORIALS_API ZB_EXPORT
#endif

// An authored lesson: an ordered list of phases (a message, a pointer move to a named place,
// a click, a pause) played over a set of sandbox widgets (the components). Tutorials and
// phases are counted and shared; the store (TutorialsManager) owns the stored copies.
// User-interface thread.
class TUTORIALS_API Tutorial : public iObject
{
public:
   // Where the pointer goes: the name of an active region; empty for no move.
   struct TUTORIALS_API Pointer
   {
      XY<double> position{-1234.0, -1234.0};
      LightweightString<wchar_t> target;
      // The target, or "(x, y)" for a pointer that names only a position; empty for neither.
      LightweightString<wchar_t> getDisplayString() const;
   };

   // A text to show: free in the components window (origin, an eCoordinateOrigin), or as a
   // tip beside a named region (target, on the side of relativity, an eWidgetRelativity).
   struct TUTORIALS_API Message
   {
      LightweightString<wchar_t> text;
      int32_t origin = 0;
      LightweightString<wchar_t> target;
      int32_t relativity = 4;
      // Whether the phase carries a message: its text is not empty.
      bool valid() const { return !text.empty(); }
   };

   // A click to synthesise: "LeftClick" or "RightClick", with modifier bits.
   struct TUTORIALS_API Action
   {
      LightweightString<char> name;
      uint32_t modifiers = 0;
      bool valid() const { return !name.empty(); }
      // The name of one modifier bit of the OS layer's events: "Shift" (0x1000000), "Ctrl"
      // (0x2000000), "Cmd" (0x100000), "Alt" (0x4000000, the option key); empty for others.
      static LightweightString<wchar_t> asString(uint32_t bit);
   };

   class TUTORIALS_API Phase : public iObject
   {
   public:
      Phase() = default;
      Pointer pointer;
      Message message;
      Action action;
      // Seconds; 0 means not set.
      float duration = 0.0f;
   };

   // A sandbox widget: "RecordViewer", "RecordTimeLine" or a label's text; positions and size
   // are fractions of the components window. A component whose two positions differ moves
   // from the first to the second during a phase.
   struct UIComponent
   {
      LightweightString<char> name;
      XY<double> pos1;
      XY<double> pos2;
      XY<double> size;
   };

   // A new, empty tutorial of that display name and no id (not in the store).
   explicit Tutorial(const LightweightString<wchar_t>& name);
   Tutorial(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& name);
   ~Tutorial() override;

   const LightweightString<wchar_t>& getID() const { return id_; }
   // Back compatible name of the display name.
   const LightweightString<wchar_t>& getTitle() const { return name_; }

   // Null past the end.
   Zb::Ptr<Phase> getPhase(uint16_t index);
   Zb::Ptr<Phase> getPhase(uint16_t index) const;
   void addPhase(const Zb::Ptr<Phase>& phase);
   void removePhase(const Zb::Ptr<Phase>& phase);

   // A component's position t seconds into a phase, as fractions of the components window:
   // it moves from its first to its second position over the first second (kMoveSeconds)
   // and stays there. (0, 0) for a name that no component has.
   static constexpr double kMoveSeconds = 1.0;
   XY<double> getComponentPosition(const LightweightString<char>& name, float t) const;

   LightweightString<wchar_t> name_;        // display name
   LightweightString<wchar_t> category_;    // the store's category
   LightweightString<wchar_t> description_; // for the author
   std::vector<Zb::Ptr<Phase>> phases_;
   std::vector<UIComponent> components_;

private:
   friend class TutorialsManager;
   LightweightString<wchar_t> id_;
};
