#pragma once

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

// Registers a section from a namespace-scope object of a gallery source.
struct GalleryRegistrar
{
   explicit GalleryRegistrar(GallerySection section) { gallerySections().push_back(std::move(section)); }
};

} // namespace ZbTest
