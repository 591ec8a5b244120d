#include "project/card/ProjectCard.h"

#include "outside/editing/EditManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/utility/Journal.h"

ProjectCard* ProjectCard::currentCard_ = nullptr;

ProjectCard::InitArgs::InitArgs(const UIString& p) : page(p)
{
}

XY<int> ProjectCard::calcSize()
{
   return XY<int>(400, 300);
}

ProjectCard* ProjectCard::create(GlobCreationInfo* info)
{
   return currentCard_ ? nullptr : new ProjectCard(info ? info->getConfig() : configb());
}

bool ProjectCard::registerTypes()
{
   Journal::record("ProjectCard::registerTypes");
   return true;
}

ProjectCard::ProjectCard(const InitArgs& args) : StandardPanel(args)
{
   currentCard_ = this;
}

ProjectCard::ProjectCard(const configb&) : StandardPanel(StandardPanel::InitArgs(400, 300))
{
   currentCard_ = this;
}

ProjectCard::~ProjectCard()
{
   currentCard_ = nullptr;
}

void ProjectCard::setPage(const UIString&)
{
}

StandardPanel* ProjectCard::getPagePanel(const UIString&) const
{
   return nullptr;
}

unsigned ProjectCard::getSelectedGPUFormat() const
{
   return 0;
}

void ProjectCard::setVideoOutputFormat()
{
}

bool ProjectCard::projectIsEmpty()
{
   return EditManager::projectIsEmpty();
}

int ProjectCard::handleEvent(Event& event)
{
   return StandardPanel::handleEvent(event);
}

int ProjectCard::handleMessageEvent(LightweightString<char>, Glob*)
{
   return 0;
}

int ProjectCard::handleDataMessageEvent(LightweightString<char>, Glob*, Zb::Ptr<iObject>)
{
   return 0;
}

bool ProjectCard::handlePoot()
{
   return true;
}

void ProjectCard::leavingPage(const LightweightString<wchar_t>&)
{
}
