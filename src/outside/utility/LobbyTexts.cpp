// The texts of the project lobby, with the placeholders its code fills in.
#include "misc/ResourceStrings.h"

namespace {

// Each row pairs a resource id with its English text. Equal texts keep separate ids (10000 and
// 10006 are both "OK", 11279 and 13679 both "Custom metadata"), so an added language can word each
// place differently. A name between dollar signs is part of the text and must stay spelled as the
// code that fills it in expects; 12458 carries two of them.
const ResourceStringEntry kTexts[] = {
   {10000, L"OK"},
   {10001, L"Cancel"},
   {10006, L"OK"},
   {10554, L"Create"},
   {10668, L"Project name"},
   {10669, L"Description"},
   {11015, L"Restoring a project"},
   {11279, L"Custom metadata"},
   {11571, L"No drive can take the restored media."},
   {11935, L"Projects"},
   {11970, L"The project could not be made in $FOLDER$."},
   {12204, L"Restoring the project"},
   {12241, L"Details"},
   {12262, L"Leaving the project..."},
   {12267, L"Choose a project"},
   {12270, L"The project is already open elsewhere."},
   {12272, L"Back to lobby"},
   {12273, L"Closes the project and shows the lobby"},
   {12274, L"The project $PROJCOOKIE$ already exists. Restore it as a new project?"},
   {12456, L"Upgrading the project"},
   {12457, L"Upgrading $NAME$"},
   {12458, L"From version $VERSION1$ to $VERSION2$"},
   {12971, L"Project"},
   {13037, L"Background tasks"},
   {13046, L"The project has background tasks that must finish first."},
   {13354, L"The server did not answer."},
   {13356, L"Add server"},
   {13388, L"$SERVER$ cannot be reached."},
   {13534, L"The application is not enabled for $USER$."},
   {13535, L"$SERVER$ has reached its maximum number of users."},
   {13537, L"Work offline?"},
   {13538, L"Signing in to $SERVER$ failed."},
   {13568, L"$SERVER$ runs incompatible software."},
   {13621, L"New project"},
   {13679, L"Custom metadata"},
   {13734, L"The server has disconnected this client."},
   {13840, L"$USER$ is already signed in."},
   {13927, L"The user name or password was refused."},
   {14004, L"Working offline."},
   {14152, L"The address answered for another server."},
   {14153, L"None of the addresses of $SERVER$ can be reached."},
   {14204, L"Edit custom metadata"},
   {14317, L"$SERVER$ did not answer in time."},
};

// Initialising this constant registers the table while the program's static objects are set up;
// the comma expression drops the call's result and yields true. The order between source files is
// not fixed, so other static initialisers cannot count on these texts.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
