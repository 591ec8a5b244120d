#pragma once

#include "outside/toolkit/GlobCreationInfo.h"

#include <functional>
#include <string>
#include <vector>

class Glob;

namespace ZbTest {

// One part of the widget gallery: a family of widgets, each shown in each of its states,
// built into `area` (a plain widget of the section's size, bottom-left at its cell of the
// gallery). Sections draw in the order of their names.
struct GallerySection
{
   std::string name;
   int width = 0;
   int height = 0;
   std::function<void(Glob* area)> build;
};

std::vector<GallerySection>& gallerySections();

// A creation record placed at (x, y) of parent, for widgets built into a section.
template <class Info>
Info inside(Info info, Glob* parent, int x, int y)
{
   info.parent = parent;
   info.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0};
   return info;
}

// Widgets of the root canvas take no parent: a section shows one at (x, y) of its area, where
// the gallery places it and paints it over the section once every section is built.
void showOnRootCanvas(Glob* area, Glob* panel, int x, int y);

// Runs once the picture is taken: puts back what a section set up (a current project).
void afterGallery(std::function<void()> tidy);

// Registers a section from a namespace-scope object of a gallery source.
struct GalleryRegistrar
{
   explicit GalleryRegistrar(GallerySection section) { gallerySections().push_back(std::move(section)); }
};

} // namespace ZbTest
