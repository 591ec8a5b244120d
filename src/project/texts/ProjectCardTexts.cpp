// The texts of the project details form, its users drop-down and the task observer.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10005, L"None"},          {12201, L"empty"}, {12212, L"Created"},        {12232, L"Location"},
   {13056, L"Task problems"}, {13784, L"Users"},    {13788, L"Selected users"}, {13857, L"$DESCRIPTION$ has finished."},
   {14051, L"User"},          {14052, L"Member"},   {14053, L"Editor"},         {14054, L"Open to everyone"},
   {14055, L"Restricted"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
