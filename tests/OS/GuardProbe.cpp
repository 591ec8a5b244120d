// Asks for the single-instance guard of the name given and reports by exit code: 0 got
// it, 1 refused. With "hold" it also prints the answer and keeps the guard until its
// standard input closes.
#include "OS/iOperatingSystem.h"
#include "OS/iProcessManager.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
   if (argc < 2)
      return 2;
   Zb::Ptr<iObject> guard = OS()->processMgr()->createMultiInstanceProcessGuard(argv[1]);
   if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
      std::printf("%d\n", guard ? 1 : 0);
      std::fflush(stdout);
      while (std::fgetc(stdin) != EOF) {
      }
   }
   return guard ? 0 : 1;
}
