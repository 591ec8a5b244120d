#include "project/card/ProjectCard.h"

#include "outside/utility/Journal.h"

bool ProjectCard::registerTypes()
{
   Journal::record("ProjectCard::registerTypes");
   return true;
}
