#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

// Another X client on the private server that drags files with XDND, as a file manager does:
// as a source it sends the protocol's messages to a window and answers the requests for its
// data; as a target it shows an XdndAware window of its own and takes what is dropped on it.
// Nothing happens on its own: poll() reads what has come and answers it. Coordinates are the
// screen's, top-down.
class XdndPeer
{
public:
   // Null when the server cannot be reached.
   explicit XdndPeer(const std::string& display);
   ~XdndPeer();
   XdndPeer(const XdndPeer&) = delete;
   XdndPeer& operator=(const XdndPeer&) = delete;
   bool connected() const;

   // The shown top-level windows that declare XdndAware, with the version they declare.
   struct Aware
   {
      uint32_t window = 0;
      uint32_t version = 0;
   };
   std::vector<Aware> awareWindows() const;

   // Source --------------------------------------------------------------------------------------
   // Offers `data` under each of the types ("text/uri-list", ...) from now on.
   void offer(const std::vector<std::string>& types, const std::string& data);
   void enter(uint32_t target, uint32_t version);
   void position(uint32_t target, int x, int y, const std::string& action = "XdndActionCopy");
   void leave(uint32_t target);
   void drop(uint32_t target);
   struct Status
   {
      bool accepted = false;
      std::string action; // empty for None
   };
   std::vector<Status> statuses; // the target's answers to positions, in order
   struct Finished
   {
      bool accepted = false;
      std::string action;
   };
   std::optional<Finished> finished;
   int requests = 0; // the target's requests for the data

   // Target --------------------------------------------------------------------------------------
   // Shows an XdndAware (version 5) window at the place; it accepts a copy of "text/uri-list"
   // wherever the pointer is.
   uint32_t showTarget(int x, int y, int width, int height);
   int entered = 0;
   int positions = 0;
   int left = 0;
   std::vector<std::string> offeredTypes;
   std::optional<std::string> received; // the dropped "text/uri-list", once read

   // Reads and answers what has come; true when anything came.
   bool poll();
   // Returns once the server has done everything sent so far.
   void sync();

private:
   uint32_t atom(const std::string& name) const;
   std::string nameOf(uint32_t atom) const;
   void send(uint32_t to, uint32_t type, const uint32_t (&data)[5]);

   xcb_connection_t* c_ = nullptr;
   uint32_t root_ = 0;
   uint32_t window_ = 0; // the source's own window (unmapped), owner of the selection
   uint32_t target_ = 0;
   uint32_t dragSource_ = 0; // the source of the drag over the target
   std::vector<std::string> types_;
   std::string data_;
};
