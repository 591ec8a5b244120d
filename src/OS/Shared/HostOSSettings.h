#pragma once

// The OS layer's global settings: keys of section "Configuration" of the global settings file,
// read from OS()->shell()->getSettings(iSettings::eGlobal) (the layer lies below the utility and
// its config_ functions). The README's "Settings" table lists every library's.
namespace HostOSSettings {

inline constexpr char kSection[] = "Configuration";
// Megabytes of address space the large-object heap reserves; no positive number: no pool.
inline constexpr char kVirtualPoolSizeMb[] = "VirtualPoolSizeMb";
inline constexpr char kVirtualPoolSizeMbDefault[] = "1048576";

} // namespace HostOSSettings
