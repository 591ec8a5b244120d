#include "outside/toolkit/Menu.h"

#include "outside/utility/Journal.h"

Menu::Menu(const GlobCreationInfo& info) : Glob(info)
{
}

Menu::~Menu() = default;

void Menu::registerUIThemeParams()
{
   Journal::record("Menu::registerUIThemeParams");
}
