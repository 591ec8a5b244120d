#pragma once

// The networking facade's global settings, read with config_string (section "Configuration"
// of the global settings) each time they are needed. The README's "Settings" table lists
// every library's.
namespace NetworkSettings {

// A PEM file of the authorities HTTPS trusts in place of the system's; empty: the system's.
inline constexpr char kHTTPSCAFile[] = "HTTPSCAFile";

} // namespace NetworkSettings
