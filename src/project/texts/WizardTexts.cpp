// The texts of the first-run wizard and its pages.
#include "misc/ResourceStrings.h"

namespace {

// The words between dollar signs are placeholders and must keep their spelling in a reworded text.
// DesktopOpener, for example, replaces $ADDRESS$ in the text it is given, and would leave a
// misspelt one standing in the message.
const ResourceStringEntry kTexts[] = {
   {10035, L"Start"},
   {10100, L"default"},
   {10394, L"Key assignments"},
   {11801, L"Welcome to $PRODUCT$"},
   {12067, L"This short guide sets up the editor the way you like to work."},
   {14484, L"Choose the language of menus, buttons and messages."},
   {14485, L"The change takes effect at once. You can change it later in the settings menu."},
   {14486, L"Choose a keyboard set to start from."},
   {14487, L"Its keys work as soon as you choose it. To choose another set later, open this guide again from Key assignments in the settings menu."},
   {14488, L"Choose how the editor arranges its windows."},
   {14489, L"The fixed layout keeps the viewers, bins and timeline in docked pages."},
   {14490, L"Floating windows can be placed anywhere on the screen."},
   {14491, L"You can switch later in the settings menu."},
   {14492, L"Press Next to begin."},
   {14493, L"Watch the video tutorials to learn the basics"},
   {15734, L"No web browser could be started to show $ADDRESS$. Open that address in a browser to watch the tutorials."},
};

// The comma expression drops the call's result and yields true, so the table is added as a side
// effect of initialising the constant. The count follows from the array's size.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
