#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editing/ProjectListener.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/WidgetLocator.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/utility/Shutdown.h"
#include "project/guide/WidgetLocators.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Zb {
class Guard;
}

// The process-wide manager of context hints: small tip windows that appear beside a widget
// the first time the user does something there, each at most once until the hints are reset.
// It hears the user-interface actions the toolkit reports (GlobManager::recordAction) and the
// editing engine's focus changes, picks the hint that fits and shows it through HintWindow.
//
// Threads: instance() may be called first from any thread (the program's background start-up
// makes it); its registrations are safe there. Both listeners run on the user-interface
// thread only (UIThreadCallback), and so does everything else here.
class PROJECT_API HintManager : public iObject, public ProjectListener
{
public:
   // Built on the first call (thread-safe), destroyed at process exit.
   static HintManager* instance();

   // The preference "UI : Show hints" (default true).
   bool getHintsEnabled() const;
   // Stores "UI : Show hints"; with reset, also forgets every hint seen (the preferences
   // whose keys are hint ids, and nothing else), so that they show again.
   void setHintsEnabled(bool enabled, bool reset);

   // Shows the hint unless hints are off, it was issued before, its text is empty, or its
   // position names a relativity but no anchor widget; true when shown.
   bool issueHint(const Hint& hint, const WidgetPosition& position);

   // The position beside a located widget: the default position when none was found.
   static WidgetPosition makePosition(const iWidgetLocator::LogicalWidget& located, eWidgetRelativity relativity,
                                      uint16_t gap);
   // Several texts as one hint text: each after the one before it and a blank line.
   static UIString join(const std::vector<UIString>& texts);
   // The resource text with "$KEY$" made the key bound to the command; empty when the
   // command has no key.
   static LightweightString<wchar_t> makePrefsSpecific(ResId id, const LightweightString<char>& command);
   // Whether the open project holds no logged media yet.
   static bool isEmptyProject();

   // The listeners; both answer 0.
   int handleUIAction(const NotifyMsg& message);
   int handleFocusChange(const NotifyMsg& message);
   // The shut-down callback: closes the hint window shown.
   static void shutdown(Shutdown::eExitType exitType);

   // The rules (each issues at most one hint).
   void handleAction(uint32_t code, const WidgetPosition& position);
   void handleViewSwitch(uint32_t code);
   void handleProjectCreation();
   void handleProjectCreationDialogue();
   void handleProjectBrowser();
   void handleImportPanel();
   void issueLocalFilesHint();
   // The text of a generic hint (an action that has no rule of its own); empty for none.
   static UIString getHintText(uint32_t code);

   // The answers to the tour offers (value 0 Yes, 1 No); each answers 0.
   int handleFlexibleTourChoice(const NotifyMsg& message);
   int handleLogTourChoice(const NotifyMsg& message);
   int handleEditTourChoice(const NotifyMsg& message);
   int handleVFXTourChoice(const NotifyMsg& message);
   int handleAudioTourChoice(const NotifyMsg& message);
   // The tour-offer dialogue on screen; null when none.
   Glob* getOfferDialogue() const { return dialogue_.get(); }

   // Of ProjectListener: nothing to do.
   void handleLogsModification(const std::vector<EditManager::Modification>&) override {}

   HintManager(const HintManager&) = delete;
   HintManager& operator=(const HintManager&) = delete;

private:
   HintManager();
   // Whether a focus change may still show the focus hint (hints on, not shown yet).
   int focusHintPending(const NotifyMsg& message);
   // issueHint with the anchor located only while the hint can still show.
   template <class Locate>
   bool issueAt(const Hint& hint, Locate&& locate, eWidgetRelativity relativity, uint16_t gap);
   // Shows a tour offer: its text, where it goes, and the handler of the answer.
   void offerTour(ResId text, const WidgetPosition& position, int (HintManager::*choice)(const NotifyMsg&));
   // Marks the offer made, closes the dialogue, then starts the tour (Yes) or records its
   // finish action (No).
   void handleTourChoice(const NotifyMsg& message, uint32_t offer, uint32_t finishAction,
                         std::vector<TourStage> (*stages)());
   ~HintManager() override;

   // The listeners' guards live in ProjectListener::guards_.
   // The tour-offer dialogue on screen (empty when none): while it lives, actions are ignored.
   GlobHandle<> dialogue_;
};

// The 32-bit code of four characters, the first in the most significant byte ('LOG ').
constexpr uint32_t fourCC(const char (&code)[5])
{
   return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
          uint32_t(uint8_t(code[3]));
}
