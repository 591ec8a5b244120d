#include "fakes/PrivateXServer.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Long enough for a loaded machine running tests in parallel.
constexpr auto kStartBound = std::chrono::seconds(30);

bool onPath(const char* program)
{
   const char* path = std::getenv("PATH");
   std::string folders = path ? path : "/usr/bin:/bin";
   for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string candidate = folders.substr(start, end - start) + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0)
         return true;
      start = end + 1;
   }
   return false;
}

uint32_t bigEndian(const unsigned char* p)
{
   return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

std::unique_ptr<PrivateXServer> PrivateXServer::start(int width, int height, std::string& why)
{
   if (!onPath("Xvfb")) {
      why = "Xvfb is not installed (scripts/setup installs it)";
      return nullptr;
   }
   int fds[2];
   if (pipe(fds) != 0) {
      why = std::string("pipe: ") + std::strerror(errno);
      return nullptr;
   }
   const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
   const std::string fd = std::to_string(fds[1]);
   const pid_t pid = fork();
   if (pid == 0) {
      close(fds[0]);
      // Its own process group, so that a terminal's Ctrl+C reaches the test first.
      setpgid(0, 0);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) {
         dup2(quiet, 1);
         dup2(quiet, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
             "-nocursor", nullptr);
      _exit(127);
   }
   close(fds[1]);
   if (pid < 0) {
      close(fds[0]);
      why = std::string("fork: ") + std::strerror(errno);
      return nullptr;
   }
   // Xvfb writes the display number once it accepts connections.
   std::string number;
   const auto deadline = std::chrono::steady_clock::now() + kStartBound;
   for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
         break;
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n')
         break;
      number += c;
   }
   close(fds[0]);
   if (number.empty()) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      why = "Xvfb did not start";
      return nullptr;
   }
   return std::unique_ptr<PrivateXServer>(new PrivateXServer(pid, ":" + number));
}

PrivateXServer::~PrivateXServer()
{
   stop();
}

void PrivateXServer::stop()
{
   if (pid_ <= 0)
      return;
   kill(pid_, SIGTERM);
   waitpid(pid_, nullptr, 0);
   pid_ = 0;
}

std::string PrivateXServer::run(const std::string& command, int* status) const
{
   const std::string line = "DISPLAY=" + display_ + " " + command;
   FILE* pipe = popen(line.c_str(), "r");
   if (!pipe) {
      if (status)
         *status = -1;
      return {};
   }
   std::string out;
   std::array<char, 65536> buffer;
   while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      out.append(buffer.data(), n);
   const int result = pclose(pipe);
   if (status)
      *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
   return out;
}

PrivateXServer::Picture PrivateXServer::screenshot() const
{
   Picture picture;
   const std::string dump = run("xwd -root -silent");
   // The XWD header: 25 big-endian words, then the window's name up to the header's size,
   // then the colour map (12 bytes an entry), then the pixels.
   if (dump.size() < 100)
      return picture;
   const auto* bytes = reinterpret_cast<const unsigned char*>(dump.data());
   const uint32_t headerSize = bigEndian(bytes), width = bigEndian(bytes + 16), height = bigEndian(bytes + 20),
                  byteOrder = bigEndian(bytes + 28), bitsPerPixel = bigEndian(bytes + 44),
                  bytesPerLine = bigEndian(bytes + 48), colours = bigEndian(bytes + 76);
   const size_t start = size_t(headerSize) + size_t(colours) * 12;
   if (bitsPerPixel != 32 || width == 0 || bytesPerLine < width * 4 || dump.size() < start + size_t(bytesPerLine) * height)
      return picture;
   picture.width = int(width);
   picture.height = int(height);
   picture.pixels.resize(size_t(width) * height);
   for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
         const unsigned char* p = bytes + start + size_t(y) * bytesPerLine + size_t(x) * 4;
         const uint32_t word = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                              : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
         picture.pixels[size_t(y) * width + x] = word & 0xFFFFFF;
      }
   return picture;
}

bool PrivateXServer::closeWindow(uint32_t window) const
{
   xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
   auto atom = [c](const char* name) {
      xcb_intern_atom_reply_t* reply =
         xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
      const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      std::free(reply);
      return value;
   };
   xcb_client_message_event_t message{};
   message.response_type = XCB_CLIENT_MESSAGE;
   message.format = 32;
   message.window = window;
   message.type = atom("WM_PROTOCOLS");
   message.data.data32[0] = atom("WM_DELETE_WINDOW");
   message.data.data32[1] = XCB_CURRENT_TIME;
   xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
   std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
   const bool sent = !xcb_connection_has_error(c);
   xcb_disconnect(c);
   return sent;
}
