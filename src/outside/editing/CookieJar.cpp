/*
 * Numbers new cookies from the clock and separately holds a default version, which plays no part
 * in making them.
 */
#include "outside/editing/CookieJar.h"

#include <atomic>
#include <chrono>

Cookie CookieJar::makeCookie(char kind)
{
   static std::atomic<uint64_t> last{0};
   const uint64_t now = uint64_t(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
   uint64_t previous = last.load();
   uint64_t next;
   // A failed exchange reloads previous, so next is worked out again from the number another
   // thread has just taken. With 1000 given last and a clock at 990, the next number is 1001.
   do
      next = now > previous ? now : previous + 1;
   while (!last.compare_exchange_weak(previous, next));
   return Cookie(kind, next);
}

namespace {
std::atomic<int> defaultVersion_{0};
}

CookieJar* CookieJar::instance()
{
   static CookieJar jar;
   return &jar;
}

void CookieJar::setDefaultCookieVersion(int version)
{
   defaultVersion_ = version;
}

int CookieJar::getDefaultCookieVersion() const
{
   return defaultVersion_;
}

Cookie newCookie(char kind, int)
{
   return CookieJar::makeCookie(kind);
}
