/*
 * Finds the clip sections that a partial restore has added and offers to fill the waiting
 * sequences with them. offer() does the searching and builds the message on the calling thread,
 * then defers an OfferFill that shows the warning on the user-interface thread. The filling itself
 * happens only when the first button runs SequenceFiller. Each of these objects holds what it
 * needs, so the job that called offer() may be gone by then.
 */
#include "zbd/Sarn/system/transfer/SequenceFill.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSearch.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/utility/Log.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <string>

namespace ZbSarn::SequenceFill {

namespace {

constexpr ResId kOneSequence = SarnTaskTexts::kFillOneSequence;
constexpr ResId kSequences = SarnTaskTexts::kFillSequences;
constexpr ResId kTitle = SarnTaskTexts::kRestoringAProject;
constexpr ResId kFill = ToolkitTexts::kOk;
constexpr ResId kCancel = ToolkitTexts::kCancel;

// The first button of the offer: fills the sequences with the sections.
class SequenceFiller : public iCallbackBase<int, NotifyMsg>
{
public:
   SequenceFiller(const std::vector<Cookie>& sequences, const std::set<Cookie>& sections)
      : sequences_(sequences), sections_(sections)
   {
   }
   int execute(const NotifyMsg&) override
   {
      // The fill comes first, so the bin view is asked to show the sequences after they have been
      // worked on.
      FM::fill(sequences_, sections_, makeRules(), LoggerHandle());
      revealLogsInBinView(sequences_, 1);
      return 0;
   }

private:
   std::vector<Cookie> sequences_;
   std::set<Cookie> sections_;
};

// Makes the warning on the user-interface thread.
class OfferFill : public iExecutableAction
{
public:
   OfferFill(const LightweightString<wchar_t>& message, const Zb::Ptr<SequenceFiller>& filler)
      : message_(message), filler_(filler)
   {
   }
   void execute() override
   {
      // The second button gets an empty callback, so choosing it leaves the sequences as they are.
      make_warn(UIString(kTitle), UIString(message_),
                {{UIString(kFill), WidgetCallback(filler_, LightweightString<char>())}, {UIString(kCancel), WidgetCallback()}});
   }

private:
   LightweightString<wchar_t> message_;
   Zb::Ptr<SequenceFiller> filler_;
};

} // namespace

// Runs one search per region and uses only the region's cookie, not its range. Two regions of the
// same clip therefore find the same sections, which the set merges into one entry each.
std::set<Cookie> findSections(const std::vector<AssetReference>& regions)
{
   std::set<Cookie> sections;
   for (const AssetReference& region : regions) {
      ProjectSearch::Criteria criteria;
      criteria.logTypes = eLogDocument;
      criteria.equals.emplace_back(Edit::findAttribDefinition("parent"), region.cookie.asString());
      for (const Cookie& found : ProjectSearch::instance()->perform(criteria))
         sections.insert(found);
   }
   return sections;
}

LightweightString<wchar_t> makeMessage(const std::vector<Cookie>& sequences)
{
   // Any count but one takes the text with the number: three sequences put "3" in place of $NNUM$.
   if (sequences.size() != 1)
      return resourceStrW(kSequences).substitute(L"$NNUM$", std::to_wstring(sequences.size()).c_str());
   EditPtr sequence;
   sequence.i_open(sequences.front(), eOpenNormal);
   if (!sequence.get())
      return LightweightString<wchar_t>();
   // The name is the user's text: it goes into the markup literally.
   const LightweightString<wchar_t> name =
      HTMLUtils::addColourTags(HTMLUtils::escape(sequence->getName()), "subheading", -1, -1);
   return HTMLUtils::addParagraphTags(resourceStrW(kOneSequence).substitute(L"$NAME$", name), -1, -1);
}

FM::Rules makeRules()
{
   FM::Rules rules;
   rules.materialKinds.push_back(2);
   rules.matchTracks = false;
   rules.matchTimecode = false;
   rules.useSections = true;
   rules.handleMode = 2;
   return rules;
}

void offer(const std::vector<Cookie>& sequences, const std::vector<AssetReference>& regions)
{
   if (sequences.empty())
      return;
   // Without regions no search is made, and the empty set ends in the same log line as a search
   // that finds nothing.
   const std::set<Cookie> sections = regions.empty() ? std::set<Cookie>() : findSections(regions);
   if (sections.empty()) {
      Log("PartialTransferJob::handleCompletion() : No new clip sections found\n");
      return;
   }
   const Zb::Ptr<SequenceFiller> filler(new SequenceFiller(sequences, sections));
   defer(Zb::Ptr<iExecutableAction>(new OfferFill(makeMessage(sequences), filler)));
}

} // namespace ZbSarn::SequenceFill
