/*
 * Creates the single displayer on the first call to instance and never deletes it.
 */
#include "outside/importexport/ImportsDisplayer.h"

#include "outside/utility/Journal.h"

ImportsDisplayer* ImportsDisplayer::instance()
{
   static ImportsDisplayer* const instance = [] {
      Journal::record("ImportsDisplayer::instance");
      return new ImportsDisplayer;
   }();
   return instance;
}
