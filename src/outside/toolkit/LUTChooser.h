#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

class ScrollList;

// The drop-down of a LUTButton: a list of the look-up tables (LUTs) the user can choose.
// The LUTs are the files of the folder "LUTs" of the user data folder, by file name, sorted
// ignoring letter case (hidden files left out); the list is read when the chooser is made.
// A click on a LUT leaves the message lutChosenMsg unanswered, so that it goes on to the
// drop-down's button, which reads getChosenLUT. User-interface thread only.
class TOOLKIT_API LUTChooser : public StandardPanel
{
public:
   static const char* const lutChosenMsg; // "LUTChooser::chosen"

   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h) : StandardPanel::InitArgs(w, h) {}
   };

   explicit LUTChooser(const InitArgs& args);
   ~LUTChooser() override;

   // The user data folder, "LUTs" and a separator.
   static LightweightString<wchar_t> getLUTFolder();
   // The LUTs offered, in the order shown.
   static std::vector<LightweightString<wchar_t>> findLUTs();

   ScrollList* getList() const { return list_; }
   // The LUT clicked last; empty before.
   const LightweightString<wchar_t>& getChosenLUT() const { return chosen_; }

   int handleEvent(Event& event) override;

private:
   ScrollList* list_ = nullptr;
   LightweightString<wchar_t> chosen_;
};
