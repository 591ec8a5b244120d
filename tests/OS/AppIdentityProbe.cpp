// Prints the program's name, folder and product name as the file manager sees them, one a line.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <cstdio>

int main()
{
   iFileManager* files = OS()->fileMgr();
   iUtils* utils = OS()->utils();
   printf("%s\n", utils->toUTF8(files->getAppName()).c_str());
   printf("%s\n", utils->toUTF8(files->getAppPath()).c_str());
   printf("%s\n", utils->toUTF8(files->getAppDescription()).c_str());
   return 0;
}
