#include "fakes/RabbitBroker.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <random>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ZbTest {

namespace {

constexpr const char* kExchange = "notices";

// A port free now, below the range the system hands out for outgoing connections and for
// port 0, so that no connection of this or another program takes it before the broker binds
// it (a port chosen may be announced long before the broker starts). A port is never handed
// out twice by one process: the broker's listener, port mapper and distribution port are each
// chosen before any of them binds.
int freePort()
{
   static std::mutex lock;
   static std::set<int> chosen;
   std::lock_guard<std::mutex> hold(lock);
   std::random_device seed;
   std::mt19937 random(seed() ^ unsigned(getpid()));
   for (int attempt = 0; attempt < 1000; ++attempt) {
      const int port = 20000 + int(random() % 12000);
      if (chosen.count(port))
         continue;
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(uint16_t(port));
      const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (free) {
         chosen.insert(port);
         return port;
      }
   }
   return 0;
}

std::string randomText(std::size_t bytes)
{
   std::vector<unsigned char> raw(bytes);
   RAND_bytes(raw.data(), int(raw.size()));
   static const char hex[] = "0123456789abcdef";
   std::string text;
   for (unsigned char c : raw) {
      text.push_back(hex[c >> 4]);
      text.push_back(hex[c & 15]);
   }
   return text;
}

std::string base64(const std::vector<unsigned char>& data)
{
   std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
   const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), int(data.size()));
   out.resize(std::size_t(n));
   return out;
}

// The broker's stored form of a password: a 4-byte salt, then SHA-256 of salt and password.
std::string passwordHash(const std::string& password)
{
   std::vector<unsigned char> salted(4);
   RAND_bytes(salted.data(), 4);
   std::vector<unsigned char> input(salted);
   input.insert(input.end(), password.begin(), password.end());
   unsigned char digest[EVP_MAX_MD_SIZE];
   unsigned length = 0;
   EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
   salted.insert(salted.end(), digest, digest + length);
   return base64(salted);
}

void writeText(const std::string& path, const std::string& text)
{
   std::ofstream(path, std::ios::binary) << text;
}

// Starts a program with the environment given, its output to `output` (or nowhere), in a
// process group of its own when asked. It is killed when the thread that started it ends,
// so a test program that dies leaves no broker behind.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int output, bool ownGroup)
{
   std::vector<char*> argv;
   for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
   argv.push_back(nullptr);
   std::vector<char*> envp;
   for (const std::string& variable : environment)
      envp.push_back(const_cast<char*>(variable.c_str()));
   envp.push_back(nullptr);
   const pid_t parent = getpid();
   const pid_t pid = fork();
   if (pid != 0)
      return pid;
   // The child: only calls that are safe after a fork in a threaded program.
   prctl(PR_SET_PDEATHSIG, SIGKILL);
   if (getppid() != parent)
      _exit(127);
   if (ownGroup)
      setpgid(0, 0);
   // A blocked signal stays blocked across exec (RabbitBrokerHost blocks those it waits for).
   sigset_t none;
   sigemptyset(&none);
   sigprocmask(SIG_SETMASK, &none, nullptr);
   const int nothing = open("/dev/null", O_RDWR);
   dup2(nothing, 0);
   dup2(output >= 0 ? output : nothing, 1);
   dup2(output >= 0 ? output : nothing, 2);
   execve(argv[0], argv.data(), envp.data());
   _exit(127);
}

// Whether a connection to the port on 127.0.0.1 is taken within the time given.
bool accepts(int port, std::chrono::seconds within)
{
   const auto deadline = std::chrono::steady_clock::now() + within;
   for (;;) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(uint16_t(port));
      const bool taken = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (taken)
         return true;
      if (std::chrono::steady_clock::now() >= deadline)
         return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
}

// Kills the processes of this user whose environment holds `variable` (NAME=value) whole:
// what the broker started outside its process group, such as a port mapper of its own.
void killStrays(const std::string& variable)
{
   std::error_code failed;
   for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos)
         continue;
      std::ifstream in(entry.path() / "environ", std::ios::binary);
      std::string item;
      while (std::getline(in, item, '\0'))
         if (item == variable) {
            kill(pid_t(std::stoi(name)), SIGKILL);
            break;
         }
   }
}

// One AMQP connection over TLS trusting the broker's authority, with a channel in confirm
// mode; null when it cannot be opened with the account.
amqp_connection_state_t openConnection(int port, const std::string& authorityFile, const std::string& user,
                                       const std::string& password)
{
   amqp_connection_state_t connection = amqp_new_connection();
   amqp_socket_t* socket = amqp_ssl_socket_new(connection);
   bool ok = socket && amqp_ssl_socket_set_cacert(socket, authorityFile.c_str()) == AMQP_STATUS_OK;
   if (ok) {
      amqp_ssl_socket_set_verify_peer(socket, 1);
      amqp_ssl_socket_set_verify_hostname(socket, 0);
      ok = amqp_socket_open(socket, "127.0.0.1", port) == AMQP_STATUS_OK;
   }
   ok = ok && amqp_login(connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, user.c_str(), password.c_str()).reply_type ==
                 AMQP_RESPONSE_NORMAL;
   if (ok) {
      amqp_channel_open(connection, 1);
      ok = amqp_get_rpc_reply(connection).reply_type == AMQP_RESPONSE_NORMAL;
   }
   if (ok) {
      amqp_confirm_select(connection, 1);
      ok = amqp_get_rpc_reply(connection).reply_type == AMQP_RESPONSE_NORMAL;
   }
   if (!ok) {
      amqp_destroy_connection(connection);
      return nullptr;
   }
   return connection;
}

// Publishes and waits for the broker's confirmation; false when it refused or closed.
bool publishOn(amqp_connection_state_t connection, const std::string& body)
{
   amqp_bytes_t message;
   message.len = body.size();
   message.bytes = const_cast<char*>(body.data());
   if (amqp_basic_publish(connection, 1, amqp_cstring_bytes(kExchange), amqp_empty_bytes, 0, 0, nullptr, message) !=
       AMQP_STATUS_OK)
      return false;
   timeval timeout{10, 0};
   amqp_frame_t frame;
   if (amqp_simple_wait_frame_noblock(connection, &frame, &timeout) != AMQP_STATUS_OK)
      return false;
   return frame.frame_type == AMQP_FRAME_METHOD && frame.payload.method.id == AMQP_BASIC_ACK_METHOD;
}

} // namespace

// What a case needs of the shared broker of its ctest run.
struct RabbitBroker::Description
{
   pid_t host = -1; // the process that serves it
   int port = 0;
   std::string authorityFile;
   std::string serverUser, serverPassword, clientUser, clientPassword;
};

struct RabbitBroker::Publisher
{
   amqp_connection_state_t connection = nullptr;
   uint64_t sent = 0; // messages published on its channel
   ~Publisher()
   {
      if (connection) {
         amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
         amqp_destroy_connection(connection);
      }
   }
};

RabbitBroker& RabbitBroker::instance()
{
   static RabbitBroker broker;
   return broker;
}

int RabbitBroker::reservedPort()
{
   static const int port = sharedDescription() ? sharedDescription()->port : freePort();
   return port;
}

std::string RabbitBroker::sharedDescriptionFile(const std::string& folder, pid_t run)
{
   return folder + "/broker-of-run-" + std::to_string(run);
}

bool RabbitBroker::describe(const std::string& file, pid_t host) const
{
   // Written whole under another name, then renamed: a case never reads half a description.
   const std::string partial = file + ".partial";
   {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      // It holds the accounts' passwords: for this user only.
      std::error_code failed;
      std::filesystem::permissions(partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, failed);
      out << "host=" << host << "\nport=" << port_ << "\nauthority=" << authorityFile_ << "\nserver_user=" << serverUser_
          << "\nserver_password=" << serverPassword_ << "\nclient_user=" << clientUser_ << "\nclient_password=" << clientPassword_
          << "\n";
      if (!out.flush())
         return false;
   }
   std::error_code failed;
   std::filesystem::rename(partial, file, failed);
   return !failed;
}

// The description of the broker that the setup entry of this ctest run started, when this
// process is a case of such a run.
const RabbitBroker::Description* RabbitBroker::sharedDescription()
{
   static const std::optional<Description> shared = []() -> std::optional<Description> {
      const char* folder = std::getenv(kSharedFolderVariable);
      if (!folder || !*folder)
         return std::nullopt;
      std::ifstream in(sharedDescriptionFile(folder, getppid()), std::ios::binary);
      if (!in)
         return std::nullopt;
      std::map<std::string, std::string> values;
      std::string line;
      while (std::getline(in, line)) {
         const std::size_t equals = line.find('=');
         if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
      }
      Description description;
      description.host = pid_t(std::atoi(values["host"].c_str()));
      description.port = std::atoi(values["port"].c_str());
      description.authorityFile = values["authority"];
      description.serverUser = values["server_user"];
      description.serverPassword = values["server_password"];
      description.clientUser = values["client_user"];
      description.clientPassword = values["client_password"];
      if (description.host <= 0 || description.port <= 0 || description.authorityFile.empty())
         return std::nullopt;
      return description;
   }();
   return shared ? &*shared : nullptr;
}

RabbitBroker::RabbitBroker()
{
   if (const Description* shared = sharedDescription()) {
      attach(*shared);
      return;
   }
   authority_ = TestAuthority::make();
   authorityPem_ = authority_.authority.certificatePem;
   serverPassword_ = randomText(16);
   clientPassword_ = randomText(16);
   start();
}

void RabbitBroker::attach(const Description& shared)
{
   port_ = shared.port;
   authorityFile_ = shared.authorityFile;
   serverUser_ = shared.serverUser;
   serverPassword_ = shared.serverPassword;
   clientUser_ = shared.clientUser;
   clientPassword_ = shared.clientPassword;
   std::ifstream in(authorityFile_, std::ios::binary);
   std::ostringstream pem;
   pem << in.rdbuf();
   authorityPem_ = pem.str();
   if (kill(shared.host, 0) != 0)
      error_ = "the shared broker's process " + std::to_string(shared.host) + " of this ctest run is gone";
   else if (authorityPem_.empty())
      error_ = "the shared broker's authority " + authorityFile_ + " cannot be read";
   running_ = error_.empty();
}

RabbitBroker::~RabbitBroker()
{
   stop();
}

void RabbitBroker::start()
{
   const char* home = std::getenv("HOME");
   folder_ = std::string(home ? home : "/tmp") + "/rabbit-broker-" + std::to_string(getpid());
   std::filesystem::create_directories(folder_ + "/home");
   authorityFile_ = folder_ + "/ca.pem";
   writeText(authorityFile_, authority_.authority.certificatePem);
   writeText(folder_ + "/cert.pem", authority_.server.certificatePem);
   writeText(folder_ + "/key.pem", authority_.server.keyPem);
   writeText(folder_ + "/enabled_plugins", "[].\n");
   const std::string user = R"({"name":")";
   writeText(folder_ + "/definitions.json",
             R"({"vhosts":[{"name":"/"}],"users":[)" + user + serverUser_ + R"(","password_hash":")" +
                passwordHash(serverPassword_) + R"(","hashing_algorithm":"rabbit_password_hashing_sha256","tags":""},)" + user +
                clientUser_ + R"(","password_hash":")" + passwordHash(clientPassword_) +
                R"(","hashing_algorithm":"rabbit_password_hashing_sha256","tags":""}],"permissions":[)"
                R"({"user":")" +
                serverUser_ +
                R"(","vhost":"/","configure":".*","write":".*","read":".*"},)"
                R"({"user":")" +
                clientUser_ +
                R"(","vhost":"/","configure":"^amq\\.gen-.*","write":"^amq\\.gen-.*","read":".*"}],)"
                R"("exchanges":[{"name":"notices","vhost":"/","type":"fanout","durable":true,)"
                R"("auto_delete":false,"internal":false,"arguments":{}}]})");
   port_ = reservedPort();
   mapperPort_ = freePort();
   const int mapperPort = mapperPort_;
   const int distributionPort = freePort();
   writeText(folder_ + "/rabbitmq.conf", "listeners.tcp = none\n"
                                         "listeners.ssl.1 = 127.0.0.1:" +
                                            std::to_string(port_) +
                                            "\n"
                                            "ssl_options.cacertfile = " +
                                            folder_ +
                                            "/ca.pem\n"
                                            "ssl_options.certfile = " +
                                            folder_ +
                                            "/cert.pem\n"
                                            "ssl_options.keyfile = " +
                                            folder_ +
                                            "/key.pem\n"
                                            "ssl_options.verify = verify_none\n"
                                            "ssl_options.fail_if_no_peer_cert = false\n"
                                            "load_definitions = " +
                                            folder_ +
                                            "/definitions.json\n"
                                            "loopback_users = none\n"
                                            "disk_free_limit.absolute = 1\n"
                                            "log.console = true\n"
                                            "log.console.level = warning\n"
                                            "log.file = false\n");

   const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
   const std::vector<std::string> mapperEnvironment = {path, "HOME=" + folder_ + "/home"};
   mapper_ = spawn({"/usr/bin/epmd", "-port", std::to_string(mapperPort), "-address", "127.0.0.1"}, mapperEnvironment, -1, false);

   // A node that finds no mapper at its port starts one of its own ("epmd -daemon"), outside
   // every process this object stops: the broker starts once this one answers.
   if (mapper_ > 0 && !accepts(mapperPort, std::chrono::seconds(30))) {
      error_ = "the port mapper did not take connections within 30 s";
      return;
   }

   int output[2];
   if (pipe2(output, O_CLOEXEC) != 0 || mapper_ < 0) {
      error_ = "cannot start the port mapper";
      return;
   }
   const std::vector<std::string> environment = {
      path,
      "HOME=" + folder_ + "/home",
      "LANG=C.UTF-8",
      "RUNNING_UNDER_SYSTEMD=true", // the start script then runs the broker in its own process
      "ERL_EPMD_PORT=" + std::to_string(mapperPort),
      "RABBITMQ_NODENAME=zbtest" + std::to_string(getpid()) + "@localhost",
      "RABBITMQ_DIST_PORT=" + std::to_string(distributionPort),
      "RABBITMQ_CONFIG_FILE=" + folder_ + "/rabbitmq",
      "RABBITMQ_ADVANCED_CONFIG_FILE=" + folder_ + "/advanced.config",
      "RABBITMQ_ENABLED_PLUGINS_FILE=" + folder_ + "/enabled_plugins",
      "RABBITMQ_MNESIA_BASE=" + folder_ + "/data",
      "RABBITMQ_LOG_BASE=" + folder_ + "/log",
      "RABBITMQ_CONF_ENV_FILE=/dev/null",
   };
   broker_ = spawn({"/usr/lib/rabbitmq/bin/rabbitmq-server"}, environment, output[1], true);
   close(output[1]);
   if (broker_ < 0) {
      close(output[0]);
      error_ = "cannot start rabbitmq-server";
      return;
   }
   const int readEnd = output[0];
   reader_ = std::thread([this, readEnd] {
      std::string seen;
      char buffer[4096];
      for (;;) {
         const ssize_t got = read(readEnd, buffer, sizeof buffer);
         if (got <= 0)
            break;
         if (!ready_) {
            seen.append(buffer, std::size_t(got));
            if (seen.find("completed with") != std::string::npos) {
               std::lock_guard<std::mutex> hold(lock_);
               ready_ = true;
               started_.notify_all();
            } else if (seen.size() > 65536)
               seen.erase(0, seen.size() - 1024);
         }
      }
      close(readEnd);
      std::lock_guard<std::mutex> hold(lock_);
      ended_ = true;
      if (!ready_)
         error_ = "rabbitmq-server ended before it started: " + seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0);
      started_.notify_all();
   });
   std::unique_lock<std::mutex> hold(lock_);
   // The virtual machine's start is slow on a loaded machine (and under the race check).
   started_.wait_for(hold, std::chrono::seconds(240), [this] { return ready_ || ended_; });
   running_ = ready_;
   if (!running_ && error_.empty())
      error_ = "rabbitmq-server did not start within 240 s";
}

std::string RabbitBroker::error() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return error_;
}

void RabbitBroker::stop()
{
   {
      std::lock_guard<std::mutex> hold(publishLock_);
      publisher_.reset();
   }
   if (broker_ > 0) {
      kill(-broker_, SIGKILL); // the broker and its helpers share its process group
      waitpid(broker_, nullptr, 0);
   }
   if (mapper_ > 0) {
      kill(mapper_, SIGKILL);
      waitpid(mapper_, nullptr, 0);
   }
   if (mapperPort_ > 0)
      killStrays("ERL_EPMD_PORT=" + std::to_string(mapperPort_));
   if (reader_.joinable())
      reader_.join();
   std::error_code ignored;
   if (!folder_.empty())
      std::filesystem::remove_all(folder_, ignored);
   broker_ = mapper_ = -1;
   mapperPort_ = 0;
   folder_.clear();
   running_ = false;
}

bool RabbitBroker::publish(const std::string& body)
{
   return publishMany(body, 1);
}

bool RabbitBroker::publishMany(const std::string& body, int count)
{
   std::lock_guard<std::mutex> hold(publishLock_);
   if (!running_)
      return false;
   if (!publisher_) {
      publisher_ = std::make_unique<Publisher>();
      publisher_->connection = openConnection(port_, authorityFile_, serverUser_, serverPassword_);
   }
   amqp_connection_state_t connection = publisher_->connection;
   if (!connection) {
      publisher_.reset();
      return false;
   }
   amqp_bytes_t message;
   message.len = body.size();
   message.bytes = const_cast<char*>(body.data());
   for (int i = 0; i < count; ++i)
      if (amqp_basic_publish(connection, 1, amqp_cstring_bytes(kExchange), amqp_empty_bytes, 0, 0, nullptr, message) !=
          AMQP_STATUS_OK) {
         publisher_.reset();
         return false;
      }
   // Confirmations count from the channel's first message: wait for the last one sent.
   publisher_->sent += uint64_t(count);
   for (;;) {
      timeval timeout{30, 0};
      amqp_frame_t frame;
      if (amqp_simple_wait_frame_noblock(connection, &frame, &timeout) != AMQP_STATUS_OK ||
          frame.frame_type != AMQP_FRAME_METHOD || frame.payload.method.id != AMQP_BASIC_ACK_METHOD) {
         publisher_.reset();
         return false;
      }
      const auto* ack = static_cast<amqp_basic_ack_t*>(frame.payload.method.decoded);
      if (ack->delivery_tag >= publisher_->sent)
         return true;
   }
}

bool RabbitBroker::publishAs(const std::string& user, const std::string& password, const std::string& body)
{
   if (!running_)
      return false;
   Publisher own;
   own.connection = openConnection(port_, authorityFile_, user, password);
   return own.connection && publishOn(own.connection, body);
}

} // namespace ZbTest
