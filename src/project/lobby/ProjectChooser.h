#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ProjectListUI.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

// A small panel listing the projects of the projects base folder; the handler hears
// "project_selected" when the user opens one (double-click or the do-it button, which is
// active only while a project is selected) and reads the choice with the getters.
class PROJECT_API ProjectChooser : public StandardPanel
{
public:
   static const char* const projectChooserSelectedMsg; // "project_selected"

   ProjectChooser(const WidgetCallback& handler, unsigned flags, Glob* parent = nullptr);
   ~ProjectChooser() override;

   // Brings the do-it button up to date with the selection, then sends "project_selected"
   // for the do-it and double-click messages (1); other messages give 0.
   int handleMessageEvent(const LightweightString<char>& message);
   void resize(int width, int height);
   // Reads the projects again.
   void refresh();

   LightweightString<wchar_t> getSelectedProjectName() const;
   Cookie getSelectedProjectCookie() const;
   Zb::ProjectSummary getSelectedProjectDetails() const;
   ProjectListUI* getList() const { return list_; }
   Button* getDoItButton() const { return doIt_; }

private:
   int handleListMessage(const NotifyMsg& message);

   ProjectListUI* list_ = nullptr;
   Button* doIt_ = nullptr;
   WidgetCallback handler_;
   unsigned flags_;
   std::vector<Zb::ProjectSummary> projects_;
};

// Whether rate is one of the project frame rates.
PROJECT_API bool ProjectFrameRateIsAvailable(Zb::FrameRate rate);
// Appends the display text of every project frame rate.
PROJECT_API void getProjectStandards(std::vector<UIString>& standards);
