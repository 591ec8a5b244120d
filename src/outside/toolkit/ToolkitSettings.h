#pragma once

// The toolkit's global settings, read with config_string (section "Configuration" of the
// global settings) each time they are needed. The README's "Settings" table lists every
// library's.
namespace ToolkitSettings {

// The folder icons are read from, a path ending with "/"; empty: the resources folder.
inline constexpr char kIconFolder[] = "icon_folder";

// The characters a one-line text box holds: a longer paste is cut to it, with a log line; no
// positive number: the default.
inline constexpr char kOneLineTextLimit[] = "OneLineTextLimit";
inline constexpr int kDefaultOneLineTextLimit = 65536;

} // namespace ToolkitSettings
