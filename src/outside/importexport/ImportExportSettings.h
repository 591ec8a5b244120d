#pragma once

// The repository framework's global settings, read with config_string (section
// "Configuration" of the global settings) each time they are needed. The README's "Settings"
// table lists every library's.
namespace ImportExportSettings {

// The text that kept passwords are obscured with; empty: the default. Passwords kept under
// another key no longer read back (the user types them again).
inline constexpr char kPasswordObscureKey[] = "PasswordObscureKey";
inline constexpr char kDefaultPasswordObscureKey[] = "Cobaltrine lobby";

} // namespace ImportExportSettings
