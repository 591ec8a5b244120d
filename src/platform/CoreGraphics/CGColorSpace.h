#pragma once

// Colour spaces: only DeviceRGB exists here, so a colour space is a counted token.
struct CGColorSpace;
using CGColorSpaceRef = CGColorSpace*;

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
