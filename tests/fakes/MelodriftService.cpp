/*
 * Answers a music shop's HTTP requests from memory. The server's connection threads call handle,
 * which tries the forced replies first, then the routes open to anyone, then those that need the
 * user behind a bearer token. The test's own calls change the same accounts, cues and settings, so
 * both sides meet under lock_, which must not be taken twice by one thread. A download succeeds
 * only after a sign-in has issued a token and checkout or addPurchase has recorded the cue for
 * that user.
 */
#include "fakes/MelodriftService.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace ZbTest {

namespace {

// A 1x1 PNG, the waveform picture of every cue.
const unsigned char kWaveformPNG[] = {
   0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
   0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
   0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
   0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Quotes and escapes text for a JSON reply. Bytes from 0x80 up pass through unchanged, so the
// result is valid JSON only for UTF-8 input.
std::string jsonText(const std::string& text)
{
   std::string out = "\"";
   for (char c : text) {
      switch (c) {
      case '"':
         out += "\\\"";
         break;
      case '\\':
         out += "\\\\";
         break;
      case '\n':
         out += "\\n";
         break;
      default:
         if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
         }
         else
            out += c;
      }
   }
   return out + "\"";
}

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for negative
// values other than EOF.
std::string lower(std::string text)
{
   std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
   return text;
}

// The value of a hex digit in either case, or -1, which decode uses to recognise a malformed
// escape.
int hexValue(char c)
{
   if (c >= '0' && c <= '9')
      return c - '0';
   if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
   if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
   return -1;
}

// Undoes form encoding: "%41" becomes 4 * 16 + 1 = 65, "A". A malformed or cut-off escape such as
// "%4" is copied as it stands.
std::string decode(const std::string& text)
{
   std::string out;
   for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+')
         out += ' ';
      else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
         out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
         // Together with the loop's own step this passes all three characters of the escape.
         i += 2;
      }
      else
         out += text[i];
   }
   return out;
}

std::string queryOf(const std::string& target)
{
   const std::size_t question = target.find('?');
   return question == std::string::npos ? std::string() : target.substr(question + 1);
}

HTTPTestReply reply(int status, std::string body)
{
   HTTPTestReply r;
   r.status = status;
   r.body = std::move(body);
   if (!r.body.empty())
      r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
   return r;
}

// Bytes that look like the start of a file of the kind, then a pattern.
std::string content(const std::string& magic, const std::string& id, std::size_t size)
{
   // The id makes each cue's bytes differ, so a test can tell which file it received.
   std::string bytes = magic + id;
   // The letter depends on the position: after the 16-byte WAVE start and the id "1001", the size
   // is 20 and the next byte is "u". The resize below matters only when magic and id are already
   // longer than size.
   while (bytes.size() < size)
      bytes += char('a' + bytes.size() % 26);
   bytes.resize(size);
   return bytes;
}

} // namespace

MelodriftService::MelodriftService(eTransport transport) : transport_(transport)
{
   // The handler keeps a pointer to this object, so the object must stay where it is while the
   // server runs.
   auto handler = [this](const HTTPTestRequest& request) { return handle(request); };
   if (transport_ == eTLS) {
      // The authority has to be made before the server, which is given its certificate.
      authority_ = TestAuthority::make();
      server_ = std::make_unique<HTTPTestServer>(handler, authority_.server);
   }
   else
      server_ = std::make_unique<HTTPTestServer>(handler);
}

MelodriftService::~MelodriftService()
{
   server_.reset();
}

int MelodriftService::port() const
{
   return server_->port();
}

// The closing slash is part of the result; cueMembers appends "Previews/..." directly to it.
std::string MelodriftService::address() const
{
   return std::string(isSecure() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) + "/";
}

// For an existing user this replaces the password only; cart, purchases and issued tokens stay.
// The length rule of registerUser does not apply here.
void MelodriftService::addAccount(const std::string& user, const std::string& password)
{
   std::lock_guard<std::mutex> hold(lock_);
   accounts_[user].password = password;
}

// Growing the vector can move the cues, so a pointer from findCue must not outlive the hold on
// lock_. Ids are not checked for duplicates: findCue returns the first, while a search can list
// both.
void MelodriftService::addCue(const MelodriftCue& cue)
{
   std::lock_guard<std::mutex> hold(lock_);
   cues_.push_back(cue);
}

// Takes no lock itself because addCue does so for each cue; a search running meanwhile may see
// only some of them. A count of zero or less adds nothing.
void MelodriftService::addCues(int count, int first)
{
   for (int i = 0; i < count; ++i) {
      const std::string id = std::to_string(first + i);
      MelodriftCue cue;
      cue.id = id;
      cue.title = "Cue " + id;
      cue.description = "A calm piece, number " + id;
      cue.artist = "Artist " + id;
      cue.genre = "Ambient";
      cue.length = "3:05";
      cue.price = "1.99";
      cue.audio = content("RIFF....WAVEfmt ", id, 48 * 1024);
      cue.preview = content("ID3", id, 16 * 1024);
      addCue(cue);
   }
}

void MelodriftService::setPageSize(int cues)
{
   std::lock_guard<std::mutex> hold(lock_);
   // At least 1, since search divides by the page size.
   pageSize_ = std::size_t(std::max(1, cues));
}

std::string MelodriftService::cueJSON(const MelodriftCue& cue) const
{
   return "{" + cueMembers(cue) + "}";
}

// Leaves out the braces so that cueList can add the totals to the same object. Takes no lock,
// because cueList calls it with lock_ already held.
std::string MelodriftService::cueMembers(const MelodriftCue& cue) const
{
   const std::string base = address();
   return "\"CueID\":" + jsonText(cue.id) + ",\"Title\":" + jsonText(cue.title) +
          ",\"Description\":" + jsonText(cue.description) + ",\"ArtistName\":" + jsonText(cue.artist) +
          ",\"MainGenre\":" + jsonText(cue.genre) + ",\"Length\":" + jsonText(cue.length) +
          ",\"Price\":" + jsonText(cue.price) + ",\"Preview\":" + jsonText(base + "Previews/" + cue.id + ".mp3") +
          ",\"Waveform\":" + jsonText(base + "Waveforms/" + cue.id + ".png");
}

std::vector<std::pair<std::string, std::string>> MelodriftService::cart(const std::string& user) const
{
   std::lock_guard<std::mutex> hold(lock_);
   // Uses find rather than [] so that asking about an unknown user does not create an account.
   const auto found = accounts_.find(user);
   return found == accounts_.end() ? std::vector<std::pair<std::string, std::string>>() : found->second.cart;
}

// Purchases are a set, so a cue that is in the cart twice is bought once, and its licence text is
// dropped. An unknown user gets an account here.
void MelodriftService::checkout(const std::string& user)
{
   std::lock_guard<std::mutex> hold(lock_);
   Account& account = accounts_[user];
   for (const auto& item : account.cart)
      account.purchases.insert(item.first);
   account.cart.clear();
}

// The id is not checked against the catalogue; one without a cue is left out of the purchase list
// and cannot be downloaded. An unknown user gets an account, after which registerUser refuses that
// name.
void MelodriftService::addPurchase(const std::string& user, const std::string& cueID)
{
   std::lock_guard<std::mutex> hold(lock_);
   accounts_[user].purchases.insert(cueID);
}

std::string MelodriftService::tokenOf(const std::string& user) const
{
   std::lock_guard<std::mutex> hold(lock_);
   std::string last;
   // The map is in text order, where the padded 00000009 comes before 00000010; unpadded, "10"
   // would come before "9" and the wrong token would win.
   for (const auto& [token, owner] : tokens_)
      if (owner == user)
         last = token; // tokens sort by their counter, which has a fixed width
   return last;
}

// The path is compared exactly and undecoded, so it needs its leading slash. The reply applies to
// every method and comes before the sign-in check, and the normal handling does not run, so no
// token, cart or account changes.
void MelodriftService::setReply(const std::string& path, const HTTPTestReply& reply)
{
   std::lock_guard<std::mutex> hold(lock_);
   overrides_[path] = reply;
}

void MelodriftService::clearReply(const std::string& path)
{
   std::lock_guard<std::mutex> hold(lock_);
   overrides_.erase(path);
}

// Applies to downloads answered from now on, as each reply takes its own copy of these values.
// Previews and waveforms are not affected.
void MelodriftService::setDownloadDelivery(HTTPTestReply::eDelivery delivery, int pieces, int pauseMs)
{
   std::lock_guard<std::mutex> hold(lock_);
   downloadDelivery_ = delivery;
   downloadPieces_ = pieces;
   downloadPauseMs_ = pauseMs;
}

std::vector<HTTPTestRequest> MelodriftService::requests() const
{
   return server_->requests();
}

std::vector<HTTPTestRequest> MelodriftService::requestsTo(const std::string& path) const
{
   std::vector<HTTPTestRequest> found;
   // The server returns a copy of its log, so moving requests out of it leaves the log itself
   // intact.
   for (HTTPTestRequest& request : server_->requests())
      if (pathOf(request.target) == path)
         found.push_back(std::move(request));
   return found;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its value. "a=1&&b" gives ("a",
// "1") and ("b", ""): empty items are skipped, and a name without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> MelodriftService::parseForm(const std::string& text)
{
   std::vector<std::pair<std::string, std::string>> pairs;
   std::size_t start = 0;
   while (start < text.size()) {
      std::size_t end = text.find('&', start);
      if (end == std::string::npos)
         end = text.size();
      const std::string item = text.substr(start, end - start);
      const std::size_t equals = item.find('=');
      if (!item.empty())
         pairs.emplace_back(decode(item.substr(0, equals)),
                            equals == std::string::npos ? std::string() : decode(item.substr(equals + 1)));
      start = end + 1;
   }
   return pairs;
}

// The first pair of that name wins, and letter case counts. A missing name and an empty value give
// the same result.
std::string MelodriftService::formValue(const std::string& text, const std::string& name)
{
   for (const auto& [key, value] : parseForm(text))
      if (key == name)
         return value;
   return std::string();
}

std::string MelodriftService::pathOf(const std::string& target)
{
   // Without a "?" find returns npos, and substr then keeps the whole target.
   return target.substr(0, target.find('?'));
}

HTTPTestReply MelodriftService::handle(const HTTPTestRequest& request)
{
   const std::string path = pathOf(request.target);
   {
      // The block releases lock_ before the handlers below take it again. The forced reply is
      // copied out while the lock is still held.
      std::lock_guard<std::mutex> hold(lock_);
      const auto forced = overrides_.find(path);
      if (forced != overrides_.end())
         return forced->second;
   }
   const bool post = request.method == "POST";
   if (post && path == "/Account/Token")
      return token(request);
   if (post && path == "/Account/Register")
      return registerUser(request);
   if (request.method == "GET" && path == "/Cues/SearchCues")
      return search(request);
   if (path.rfind("/Previews/", 0) == 0 || path.rfind("/Waveforms/", 0) == 0) {
      const bool preview = path[1] == 'P';
      // The search from index 1 finds the second slash: "/Previews/1001.mp3" leaves "1001.mp3".
      const std::string name = path.substr(path.find('/', 1) + 1);
      const std::string extension = preview ? ".mp3" : ".png";
      // The extension has to end the name. For "1001.mp3" it is found at 4, and 4 + 4 is the full
      // length of 8; "1001.mp3.bak" is answered with 404.
      const std::size_t dot = name.rfind(extension);
      if (dot == std::string::npos || dot + extension.size() != name.size())
         return reply(404, "");
      // The bytes are copied under the lock so that file can work without it and without the cue
      // pointer.
      std::string bytes;
      {
         std::lock_guard<std::mutex> hold(lock_);
         const MelodriftCue* cue = findCue(name.substr(0, dot));
         if (!cue)
            return reply(404, "");
         bytes = preview ? cue->preview : std::string(reinterpret_cast<const char*>(kWaveformPNG), sizeof kWaveformPNG);
      }
      return file(request, bytes, preview ? "audio/mpeg" : "image/png");
   }

   // Called without lock_, which userOf takes itself. From here every path under /Cues/ needs a
   // user, so an unknown one gets 401 without sign-in and 404 with it.
   const std::string user = userOf(request);
   if (path.rfind("/Cues/", 0) == 0 && user.empty())
      return reply(401, "{\"Message\":\"Authorization has been denied for this request.\"}");
   if (post && path == "/Cues/ShowPurchasedCues")
      return purchases(user);
   if (post && path == "/Cues/EmptyCart") {
      std::lock_guard<std::mutex> hold(lock_);
      accounts_[user].cart.clear();
      return reply(200, "");
   }
   if (post && path == "/Cues/AddCueToCart")
      return addToCart(user, request);
   if (request.method == "GET" && path == "/Cues/DownloadPurchasedCue")
      return download(user, request);
   return reply(404, "");
}

// Each successful sign-in issues a further token and leaves earlier ones valid. The announced
// lifetime is not enforced: userOf only looks the token up.
HTTPTestReply MelodriftService::token(const HTTPTestRequest& request)
{
   const auto form = parseForm(request.body);
   auto value = [&](const char* name) {
      for (const auto& [key, text] : form)
         if (key == name)
            return text;
      return std::string();
   };
   if (value("grant_type") != "password")
      return reply(400, "{\"error\":\"unsupported_grant_type\"}");
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = accounts_.find(value("username"));
   // An unknown user and a wrong password get the same answer.
   if (found == accounts_.end() || found->second.password != value("password"))
      return reply(400, "{\"error\":\"invalid_grant\",\"error_description\":\"The user name or password is incorrect.\"}");
   char token[32];
   // The counter is advanced under lock_, so two sign-ins at once get different tokens. The first
   // is mdt-token-00000001.
   std::snprintf(token, sizeof token, "mdt-token-%08u", nextToken_++);
   tokens_[token] = found->first;
   return reply(200, std::string("{\"access_token\":\"") + token +
                        "\",\"token_type\":\"bearer\",\"expires_in\":1209599,\"userName\":" + jsonText(found->first) + "}");
}

HTTPTestReply MelodriftService::registerUser(const HTTPTestRequest& request)
{
   const std::string user = formValue(request.body, "Username");
   const std::string password = formValue(request.body, "Password");
   std::lock_guard<std::mutex> hold(lock_);
   // Refuses an empty name, a password under 8 bytes and a name already taken. The check and the
   // insertion share one hold of the lock, so of two registrations for one name only the first
   // succeeds.
   if (user.empty() || password.size() < 8 || accounts_.count(user))
      return reply(400, "{\"Message\":\"The request is invalid.\"}");
   accounts_[user].password = password;
   return reply(200, "");
}

HTTPTestReply MelodriftService::search(const HTTPTestRequest& request)
{
   const std::string query = queryOf(request.target);
   const std::string keywords = lower(formValue(query, "Keywords"));
   // A missing or non-numeric page reads as 0, which lies outside the pages and gives an empty
   // list with status 200.
   const long page = std::strtol(formValue(query, "Page").c_str(), nullptr, 10);

   std::vector<std::string> words;
   for (std::size_t at = 0; at < keywords.size();) {
      // The min turns npos into the end of the text after the last word. Two spaces in a row give
      // end == at, and no word is added.
      const std::size_t end = std::min(keywords.find(' ', at), keywords.size());
      if (end > at)
         words.push_back(keywords.substr(at, end - at));
      at = end + 1;
   }
   // Held until the reply is built, because matches and shown point into cues_.
   std::lock_guard<std::mutex> hold(lock_);
   std::vector<const MelodriftCue*> matches;
   for (const MelodriftCue& cue : cues_) {
      const std::string text = lower(cue.title + " " + cue.artist + " " + cue.genre + " " + cue.description);
      // Every word must occur somewhere in the text, also as part of a word: "amb" finds
      // "Ambient". With no words all_of is true, so an empty search lists the whole catalogue.
      if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; }))
         matches.push_back(&cue);
   }
   // Rounds up: 45 matches at 20 a page give (45 + 19) / 20 = 3 pages, and no matches give 0.
   const std::size_t pages = (matches.size() + pageSize_ - 1) / pageSize_;
   std::vector<const MelodriftCue*> shown;
   if (page >= 1 && std::size_t(page) <= pages) {
      // The page check keeps first inside the matches. Page 3 of those 45 starts at 40, and the
      // min ends it at 45 instead of 60.
      const std::size_t first = std::size_t(page - 1) * pageSize_;
      shown.assign(matches.begin() + long(first), matches.begin() + long(std::min(first + pageSize_, matches.size())));
   }
   return reply(200, cueList(shown, pages, matches.size()));
}

// Lists the bought cues in catalogue order, all as a single page.
HTTPTestReply MelodriftService::purchases(const std::string& user)
{
   std::lock_guard<std::mutex> hold(lock_);
   std::vector<const MelodriftCue*> bought;
   for (const MelodriftCue& cue : cues_)
      if (accounts_[user].purchases.count(cue.id))
         bought.push_back(&cue);
   return reply(200, cueList(bought, bought.empty() ? 0 : 1, bought.size()));
}

// The same cue can be added more than once, each time with its own licence text, which is stored
// unchecked.
HTTPTestReply MelodriftService::addToCart(const std::string& user, const HTTPTestRequest& request)
{
   const std::string id = formValue(request.body, "CueID");
   std::lock_guard<std::mutex> hold(lock_);
   if (!findCue(id))
      return reply(404, "{\"Message\":\"No such cue.\"}");
   accounts_[user].cart.emplace_back(id, formValue(request.body, "LicenseType"));
   return reply(200, "");
}

HTTPTestReply MelodriftService::download(const std::string& user, const HTTPTestRequest& request)
{
   const std::string id = formValue(queryOf(request.target), "CueID");
   std::lock_guard<std::mutex> hold(lock_);
   const MelodriftCue* cue = findCue(id);
   // A cue that does not exist and one not bought get the same 404, so a client cannot tell them
   // apart.
   if (!cue || !accounts_[user].purchases.count(id))
      return reply(404, "{\"Message\":\"Not found.\"}");
   HTTPTestReply r;
   r.body = cue->audio;
   r.headers.emplace_back("Content-Type", "audio/wav");
   r.delivery = downloadDelivery_;
   r.pieces = downloadPieces_;
   r.pauseMs = downloadPauseMs_;
   return r;
}

// Answers with the whole file, or with 206 and one part of it when the request has a "bytes="
// range. Takes no lock, as it works only on its arguments.
HTTPTestReply MelodriftService::file(const HTTPTestRequest& request, const std::string& bytes, const std::string& type)
{
   HTTPTestReply r;
   r.headers.emplace_back("Content-Type", type);
   r.headers.emplace_back("Accept-Ranges", "bytes");
   if (request.method == "HEAD")
      return r; // the test server announces only the body it sends, so no size here
   const std::string range = request.header("Range");
   if (range.rfind("bytes=", 0) != 0) {
      r.body = bytes;
      return r;
   }
   const std::string spec = range.substr(6);
   const std::size_t dash = spec.find('-');
   // An empty file must stop here, since size() - 1 below would wrap around to a huge number.
   if (dash == std::string::npos || bytes.empty())
      return reply(416, "");
   std::size_t first = 0;
   std::size_t last = bytes.size() - 1;
   if (dash == 0) { // the last n bytes
      // "-500" of 16384 bytes starts at 15884, and asking for more than the file holds gives all
      // of it. "-0" puts first at the size, which is refused below.
      const std::size_t n = std::strtoul(spec.c_str() + 1, nullptr, 10);
      first = n >= bytes.size() ? 0 : bytes.size() - n;
   }
   else {
      // The number ends at the dash. "100-" leaves last at the end of the file, and an end beyond
      // the file is cut to its last byte.
      first = std::strtoul(spec.c_str(), nullptr, 10);
      if (dash + 1 < spec.size())
         last = std::min(last, std::size_t(std::strtoul(spec.c_str() + dash + 1, nullptr, 10)));
   }
   // Catches a start beyond the end and a reversed range such as "200-100"; the header tells the
   // client the real size.
   if (first >= bytes.size() || first > last) {
      HTTPTestReply refused = reply(416, "");
      refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(bytes.size()));
      return refused;
   }
   r.status = 206;
   // Both ends are inclusive, hence the + 1: "100-199" delivers 100 bytes.
   r.body = bytes.substr(first, last - first + 1);
   r.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                              std::to_string(bytes.size()));
   return r;
}

// Takes lock_, so the caller must not hold it. The scheme must be spelled exactly "Bearer "; its 7
// characters are cut off before the lookup.
std::string MelodriftService::userOf(const HTTPTestRequest& request) const
{
   const std::string authorization = request.header("Authorization");
   if (authorization.rfind("Bearer ", 0) != 0)
      return std::string();
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = tokens_.find(authorization.substr(7));
   return found == tokens_.end() ? std::string() : found->second;
}

// The caller must hold lock_ and keep it for as long as it uses the pointer.
const MelodriftCue* MelodriftService::findCue(const std::string& id) const
{
   for (const MelodriftCue& cue : cues_)
      if (cue.id == id)
         return &cue;
   return nullptr;
}

// The caller holds lock_, as the cues are pointers into the catalogue. The totals are repeated in
// each cue, written as strings, so an empty list is just "[]" and carries none.
std::string MelodriftService::cueList(const std::vector<const MelodriftCue*>& cues, std::size_t totalPages,
                                      std::size_t total) const
{
   std::string body = "[";
   for (const MelodriftCue* cue : cues) {
      // More than the opening bracket means that a cue has already been written.
      if (body.size() > 1)
         body += ",";
      body += "{" + cueMembers(*cue);
      body += ",\"TotalPages\":\"" + std::to_string(totalPages) + "\",\"TotalCuesInSearch\":\"" + std::to_string(total) +
              "\"}";
   }
   return body + "]";
}

} // namespace ZbTest
