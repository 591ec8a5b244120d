/*
 * Pops up a list of cues, one label per cue, each led by the name of the item it belongs to. The
 * make functions may be called off the main thread: they pack the cues into an action, and the
 * panel is built when that runs on the main thread. The panel's height and its rows both depend on
 * kMaxRows, so what is counted for the size matches what is laid out.
 */
#include "outside/editorpanels/ReviewPopup.h"

#include "OS/Ptr.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

namespace {

const int kMaxRows = 20;

size_t rowCount(const ReviewPopup::CueMap& cues)
{
   size_t n = 0;
   for (const auto& entry : cues)
      n += entry.second.size();
   return n;
}

// The name the item is shown by: its edit's name, else its cookie's text.
LightweightString<wchar_t> itemName(const Cookie& cookie)
{
   if (const EditPtr edit = EditManager::openEdit(cookie); edit) {
      const LightweightString<wchar_t> name = edit->getName();
      if (!name.empty())
         return name;
   }
   const LightweightString<char> text = cookie.asString();
   return LightweightString<wchar_t>(std::wstring(text.c_str(), text.c_str() + text.size()).c_str());
}

LightweightString<wchar_t> rowText(const LightweightString<wchar_t>& item, const Cue& cue)
{
   LightweightString<wchar_t> text = item + L" : " + cue.getName();
   if (!cue.getComment().empty())
      text = text + L" \u2014 " + cue.getComment();
   return text;
}

// Owns a copy of the cues, so the caller's map need not last until the action runs.
class MakePopup : public iExecutableAction
{
public:
   explicit MakePopup(const ReviewPopup::CueMap& cues) : cues_(cues) {}
   void execute() override { new ReviewPopup(ReviewPopup::InitArgs(cues_)); }

private:
   ReviewPopup::CueMap cues_;
};

} // namespace

// The height is the rows shown plus two spare ones: 3 cues give 5 row heights, 50 cues give 22.
ReviewPopup::InitArgs::InitArgs(const CueMap& c)
   : StandardPanel::InitArgs(28 * UifStd::getRowHeight(),
                             int(std::min<size_t>(rowCount(c), kMaxRows) + 2) * UifStd::getRowHeight()),
     cues(c)
{
   placement = Glob::Centre(0, 0, 2);
}

void ReviewPopup::make(const CueMap& cues)
{
   if (cues.empty())
      return;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new MakePopup(cues)));
}

void ReviewPopup::make(const EditPtr& edit, const Cue& cue)
{
   if (!edit)
      return;
   make(CueMap{{edit->getCookie(), {cue}}});
}

ReviewPopup::ReviewPopup(const InitArgs& args) : StandardPanel(args)
{
   setIdString("ReviewPopup");
   const int row = UifStd::getRowHeight();
   // With y running upwards, the first label starts two rows below the top edge. For 3 cues the
   // labels sit at 3, 2 and 1 row heights, leaving one row free above and below.
   int y = height() - 2 * row;
   for (const auto& [cookie, cues] : args.cues) {
      const LightweightString<wchar_t> item = itemName(cookie);
      for (const Cue& cue : cues) {
         // This leaves only the inner loop; for later items it stops at their first cue, so no
         // more rows are added.
         if (int(rows_.size()) == kMaxRows)
            break;
         TextLabel* label = createChild<TextLabel>(GlobCreationInfo(width() - 2 * row, row), Glob::BottomLeft(row, y),
                                                   UIString(rowText(item, cue)));
         label->setIdString("ReviewPopup.cue");
         rows_.push_back(label);
         y -= row;
      }
   }
   // Records the count of all cues passed in, which can exceed the rows shown.
   Journal::record("ReviewPopup", {std::to_string(rowCount(args.cues)).c_str()});
}

ReviewPopup::~ReviewPopup() = default;

std::vector<LightweightString<wchar_t>> ReviewPopup::getRows() const
{
   std::vector<LightweightString<wchar_t>> rows;
   for (TextLabel* label : rows_)
      rows.push_back(label->getText().getString());
   return rows;
}
