// Writes one narrow and one wide log record to standard output.
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

int main()
{
   OS()->utils()->log("x\n", nullptr);
   OS()->utils()->log(L"w\u00e9\n", nullptr);
   return 0;
}
