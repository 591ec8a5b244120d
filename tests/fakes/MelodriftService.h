#pragma once

#include "fakes/HTTPTestServer.h"
#include "fakes/TestCertificates.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ZbTest {

// One track of the fake catalogue.
struct MelodriftCue
{
   std::string id;
   std::string title;
   std::string description;
   std::string artist;
   std::string genre;
   std::string length; // "m:ss"
   std::string price;  // "1.99", or empty
   std::string audio;  // the file a download delivers
   std::string preview;
};

// A fake of the Melodrift music service on 127.0.0.1, TLS by default with an authority of
// its own (trust it through the global setting "HTTPSCAFile"), serving:
//    POST Account/Token             form grant_type=password, username, password
//    POST Account/Register          form Username, Password, SecurityQuestion, ...
//    GET  Cues/SearchCues           query Keywords, Page (pages of pageSize cues, from 1)
//    POST Cues/ShowPurchasedCues    form page (signed in)
//    POST Cues/EmptyCart            (signed in)
//    POST Cues/AddCueToCart         form CueID, LicenseType, affiliate_id (signed in)
//    GET  Cues/DownloadPurchasedCue query CueID, Format (signed in, bought cues only)
//    GET  Previews/<id>.mp3, Waveforms/<id>.png  (no sign-in; Range requests answered)
// "Signed in" means a header "Authorization: Bearer <token>" with a token it gave out;
// without one it answers 401. Errors are answered as the real service does: 400 with
// "error" "invalid_grant" for bad sign-in, 400 for a refused registration, 404 for a cue it
// does not have or the user has not bought. Thread-safe; the handler runs on the server's
// connection threads.
class MelodriftService
{
public:
   enum eTransport
   {
      eTLS,
      ePlain
   };

   explicit MelodriftService(eTransport transport = eTLS);
   ~MelodriftService();

   MelodriftService(const MelodriftService&) = delete;
   MelodriftService& operator=(const MelodriftService&) = delete;

   int port() const;
   bool isSecure() const { return transport_ == eTLS; }
   // "https://127.0.0.1:<port>/" (or "http://...").
   std::string address() const;
   // PEM of the authority that signed the server's certificate (TLS only).
   const std::string& authorityPem() const { return authority_.authority.certificatePem; }

   // Catalogue and accounts.
   void addAccount(const std::string& user, const std::string& password);
   void addCue(const MelodriftCue& cue);
   // Adds count cues with ids first, first+1, ... titled "Cue <id>", 3:05 long, price 1.99,
   // genre "Ambient" and artist "Artist <id>", each with a small audio file and preview.
   void addCues(int count, int first = 1001);
   void setPageSize(int cues);
   // The cue as the service writes it in its replies.
   std::string cueJSON(const MelodriftCue& cue) const;

   // Purchases: the user's cart (cue id, licence text), and checking it out as the web
   // site would once paid (the cart's cues become the user's purchases).
   std::vector<std::pair<std::string, std::string>> cart(const std::string& user) const;
   void checkout(const std::string& user);
   void addPurchase(const std::string& user, const std::string& cueID);
   // The token last given to user; empty when none.
   std::string tokenOf(const std::string& user) const;

   // Fault injection: every request to path (without query, e.g. "/Account/Token") gets
   // reply in place of the service's own answer, until cleared.
   void setReply(const std::string& path, const HTTPTestReply& reply);
   void clearReply(const std::string& path);
   // How downloads deliver their bodies (eWhole by default; eSlow with pieces and pause,
   // eDropMidBody to cut the body off).
   void setDownloadDelivery(HTTPTestReply::eDelivery delivery, int pieces = 4, int pauseMs = 50);

   // Requests served, oldest first; only those to path (without query) with the second form.
   std::vector<HTTPTestRequest> requests() const;
   std::vector<HTTPTestRequest> requestsTo(const std::string& path) const;
   std::size_t requestCount() const { return server_->requestCount(); }
   std::size_t connectionCount() const { return server_->connectionCount(); }

   // Form and query helpers for tests: name=value pairs in order, percent-decoded.
   static std::vector<std::pair<std::string, std::string>> parseForm(const std::string& text);
   static std::string formValue(const std::string& text, const std::string& name);
   // The path part of a request target, without its query.
   static std::string pathOf(const std::string& target);

private:
   struct Account
   {
      std::string password;
      std::vector<std::pair<std::string, std::string>> cart;
      std::set<std::string> purchases;
   };

   HTTPTestReply handle(const HTTPTestRequest& request);
   HTTPTestReply token(const HTTPTestRequest& request);
   HTTPTestReply registerUser(const HTTPTestRequest& request);
   HTTPTestReply search(const HTTPTestRequest& request);
   HTTPTestReply purchases(const std::string& user);
   HTTPTestReply addToCart(const std::string& user, const HTTPTestRequest& request);
   HTTPTestReply download(const std::string& user, const HTTPTestRequest& request);
   HTTPTestReply file(const HTTPTestRequest& request, const std::string& content, const std::string& type);
   // The user of the request's bearer token; empty when it carries none that is known.
   std::string userOf(const HTTPTestRequest& request) const;
   const MelodriftCue* findCue(const std::string& id) const;
   std::string cueMembers(const MelodriftCue& cue) const;
   std::string cueList(const std::vector<const MelodriftCue*>& cues, std::size_t totalPages, std::size_t total) const;

   eTransport transport_;
   TestAuthority authority_;
   mutable std::mutex lock_;
   std::vector<MelodriftCue> cues_;
   std::map<std::string, Account> accounts_;
   std::map<std::string, std::string> tokens_; // token -> user
   std::map<std::string, HTTPTestReply> overrides_;
   HTTPTestReply::eDelivery downloadDelivery_ = HTTPTestReply::eWhole;
   int downloadPieces_ = 4;
   int downloadPauseMs_ = 50;
   std::size_t pageSize_ = 20;
   unsigned nextToken_ = 1;
   // Last, so that the server stops before the state its handler reads goes.
   std::unique_ptr<HTTPTestServer> server_;
};

} // namespace ZbTest
