#pragma once

// The networking facade's global settings, read with config_string and config_int (section
// "Configuration" of the global settings) each time they are needed. The README's
// "Settings" table lists every library's.
namespace NetworkSettings {

// A PEM file of the authorities HTTPS trusts in place of the system's; empty: the system's.
inline constexpr char kHTTPSCAFile[] = "HTTPSCAFile";

// The bounds of one HTTP request, by kind: a reply kept in memory, or a download streamed
// into a file. Sizes count the decoded body, so a compressed reply inflates only as far.
// Read each time a connection is made; a value that is not a positive number reads as the
// default.
inline constexpr char kHTTPReplyLimitKb[] = "HTTPReplyLimitKb";
inline constexpr int kDefaultReplyLimitKb = 64 * 1024;
inline constexpr char kHTTPDownloadLimitMb[] = "HTTPDownloadLimitMb";
inline constexpr int kDefaultDownloadLimitMb = 1024 * 1024;
// Seconds one request may take in all, connecting included.
inline constexpr char kHTTPTimeoutSecs[] = "HTTPTimeoutSecs";
inline constexpr int kDefaultTimeoutSecs = 300;
inline constexpr char kHTTPDownloadTimeoutSecs[] = "HTTPDownloadTimeoutSecs";
inline constexpr int kDefaultDownloadTimeoutSecs = 24 * 3600;

} // namespace NetworkSettings
