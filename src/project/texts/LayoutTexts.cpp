// The texts of the docked page layout: its placeholder clip, metadata pages and timelines.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {13442, L"Empty clip"},
   {13522, L"Log"},
   {13523, L"Edit"},
   {13524, L"VFX"},
   {13540, L"File card"},
   {13583, L"Show the Log page"},
   {13584, L"Show the Edit page"},
   {13585, L"Show the VFX page"},
   {13586, L"Show the Audio page"},
   {13923, L"Timeline"},
   {14180, L"Analysis markers"},
   {14282, L"Associates"},
   {14307, L"Review notes"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
