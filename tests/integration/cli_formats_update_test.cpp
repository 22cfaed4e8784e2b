/*
 * Tests the update of the bank formats end to end: the program fetches a list of account types
 * over HTTPS and, if the list differs from the local one, a signed recognizer file. Keys and
 * certificates are made once for the suite, while each test gets its own supplementary-data,
 * user-data and server folders. A test publishes files, starts the server, writes the server's
 * port into the update setting and then runs the update, in this order, because the port is known
 * only once the server runs. Afterwards it compares the output and the two local files, and in
 * places the server's request log.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

// POSIX leaves this declaration to the program; posix_spawn gets it so that the server inherits
// the test's environment.
extern char** environ;

namespace zuna {
namespace {

namespace fs = std::filesystem;
using test::run_cli_streams;
using test::run_shell;

// Found beside the fixtures folder: fixtures in tests/fixtures give
// tests/integration/update_server.py. The macro must not end in a slash, or parent_path would
// strip just that slash.
const fs::path SERVER_SCRIPT = fs::path(ZUNA_TEST_FIXTURES_DIR).parent_path() / "integration" / "update_server.py";
// The baseline of the tests: a type counts as new if the server lists it and this list does not.
const std::string LOCAL_LIST = "dkb_giro,ing_giro\n";

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_bytes(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Standard error is merged into the output so that a failure shows the command's own message. The
// fatal assertion leaves this function alone; the caller continues with its next step.
void run_or_fail(const std::string& command) {
  const auto result = run_shell(command + " 2>&1");
  ASSERT_EQ(result.exit_code, 0) << command << "\n" << result.out;
}

// A port on which nothing listens: the system hands out a free one, which is closed again.
int unused_port() {
  // The zeroed address carries port 0, which makes bind choose a free port; getsockname then
  // writes the chosen one into the same struct, in network byte order.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The test's own certificate authority, the update server's certificate for 127.0.0.1, the
// maintainer's signing key pair and a stranger's key, made once for all tests.
struct Credentials {
  // The paths below are initialised from dir, so it has to come first.
  test::TempDir dir;
  fs::path ca = dir.path() / "ca.pem";
  fs::path server_cert = dir.path() / "server.pem";
  fs::path server_key = dir.path() / "server.key";
  fs::path signing_key = dir.path() / "signing.pem";
  fs::path public_key = dir.path() / "signing.pub.pem";
  fs::path stranger_key = dir.path() / "stranger.pem";

  // The order follows what each step reads: the authority must exist before it signs the server's
  // request, and the public key is derived from the signing key. The stranger's key gets no public
  // half, as it serves just to make signatures that must not verify.
  void make() const {
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    // With -nodes the private keys are written unencrypted, so neither openssl nor the server asks
    // for a passphrase.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    write_bytes(dir.path() / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    run_or_fail(in + "openssl req -x509 -new" + ec + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=ZUNA test CA' "
                "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
    run_or_fail(in + "openssl req -new" + ec + "-keyout server.key -out server.csr -subj /CN=127.0.0.1");
    run_or_fail(in + "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                "-extfile server.ext -out server.pem");
    run_or_fail(in + "openssl genpkey -algorithm ed25519 -out signing.pem");
    run_or_fail(in + "openssl pkey -in signing.pem -pubout -out signing.pub.pem");
    run_or_fail(in + "openssl genpkey -algorithm ed25519 -out stranger.pem");
  }
};

// The python update server on a port of its own, ended with the test.
class UpdateServer {
 public:
  // Starts the script with its standard output on a pipe and blocks until it has printed its port
  // as the first line. If the pipe or the spawn fails, or the script ends without printing, the
  // port stays 0, which callers can check.
  UpdateServer(const Credentials& credentials, const fs::path& root, const fs::path& log, const std::string& mode) {
    int out[2];
    if (::pipe(out) != 0) return;
    const std::vector<std::string> args = {"/usr/bin/python3", SERVER_SCRIPT.string(), "--root", root.string(),
                                           "--cert", credentials.server_cert.string(), "--key",
                                           credentials.server_key.string(), "--log", log.string(), "--mode", mode};
    // posix_spawn wants a null-terminated array of mutable pointers. They point into args, which
    // therefore has to stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order added: the write end must be copied to standard
    // output before both pipe descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // After a failed spawn the value of pid_ is not specified, so it is set back for the
    // destructor.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its write end by now; otherwise a script that dies silently would
    // never bring the read loop to end of file, and the test would hang.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    // A first line that does not start with a number makes stoi throw.
    port_ = line.empty() ? 0 : std::stoi(line);
  }
  ~UpdateServer() {
    // Without this check a failed start would call kill with -1, which signals every process the
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would stop and wait for the same process a second time.
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// How publish treats the recognizer file: signed with the maintainer's key, signed with the
// stranger's key, signed and then changed, or not signed at all.
enum class Signature { Good, Stranger, Tampered, Missing };

// What the update server publishes.
struct Publication {
  const char* list = nullptr;  // nullptr: not published
  std::string recognizer;
  Signature signature = Signature::Good;
};

// One installation with its own supplementary-data folder (the staged one's files, plus its own
// update setting and keys), a user-data folder holding LOCAL_LIST, and the server's folder.
class CliFormatsUpdateTest : public ::testing::Test {
 protected:
  // Shared by all tests of the suite, since generating keys and a first user-data folder for each
  // test would repeat the same work.
  static inline Credentials* credentials = nullptr;
  static inline test::TempDir* template_dir = nullptr;

  static void SetUpTestSuite() {
    credentials = new Credentials;
    credentials->make();
    template_dir = new test::TempDir;
    // This run is made for what it leaves on disk: a user-data folder that SetUp copies for each
    // test.
    const auto made = run_cli_streams("--user-dir " + quoted(template_dir->path() / "userdata") + " formats");
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() {
    delete template_dir;
    delete credentials;
  }

  test::TempDir dir;
  fs::path suppldata = dir.path() / "suppldata";
  fs::path userdata = dir.path() / "userdata";
  fs::path www = dir.path() / "www";
  fs::path request_log = dir.path() / "requests.log";
  // Read from the staged folder and used as the starting point for published files, so that those
  // are valid recognizer files too.
  std::string installed_recognizer = read_bytes(fs::path(ZUNA_SUPPLDATA_DIR_FOR_TESTS) / "accountident.zuna");

  void SetUp() override {
    fs::create_directories(suppldata);
    for (const auto& entry : fs::directory_iterator(ZUNA_SUPPLDATA_DIR_FOR_TESTS)) {
      const auto name = entry.path().filename();
      // The two names left out are created by the tests themselves. Through a link, writing them
      // would change the staged folder that other tests use.
      if (name != "account_update.json" && name != "update_keys") fs::create_symlink(entry.path(), suppldata / name);
    }
    install_key();
    fs::copy(template_dir->path() / "userdata", userdata, fs::copy_options::recursive);
    // Must follow the copy, which creates the folder and could bring a list of its own.
    write_bytes(userdata / "supported_acctypes.txt", LOCAL_LIST);
    fs::create_directories(www);
  }

  void install_key() const {
    fs::create_directories(suppldata / "update_keys");
    // copy_file throws if the target exists, so a second call needs the key folder removed first.
    fs::copy_file(credentials->public_key, suppldata / "update_keys" / "maintainer.pem");
  }

  // Port 0 writes an empty server address, which stands for no configured server. The one timeout
  // value is used for both connecting and the whole request.
  void configure(int port, int timeout_seconds = 10, long max_bytes = 1 << 20) const {
    nlohmann::json setting = {{"server", port ? "https://127.0.0.1:" + std::to_string(port) : ""},
                              {"ca_file", credentials->ca.string()},
                              {"connect_timeout_seconds", timeout_seconds},
                              {"timeout_seconds", timeout_seconds},
                              {"max_answer_bytes", max_bytes}};
    write_bytes(suppldata / "account_update.json", setting.dump());
  }

  // Adds files to the server's folder but removes none: a list or signature published earlier
  // stays there unless the caller clears the folder.
  void publish(const Publication& publication) const {
    if (publication.list) write_bytes(www / "supported_acctypes.txt", publication.list);
    const auto recognizer = www / "accountident.zuna";
    write_bytes(recognizer, publication.recognizer);
    if (publication.signature == Signature::Missing) return;
    const auto key = publication.signature == Signature::Stranger ? credentials->stranger_key : credentials->signing_key;
    run_or_fail(std::string(ZUNA_SIGN_RECOGNIZERS_PATH) + " " + quoted(key) + " " + quoted(recognizer));
    // Changed after signing, by a trailing space that JSON allows. The file still parses, so the
    // signature alone can give it away.
    if (publication.signature == Signature::Tampered) write_bytes(recognizer, publication.recognizer + " ");
  }

  test::CliStreams update(bool json = false) const {
    // The environment points the program to this test's supplementary data instead of the staged
    // one.
    return run_cli_streams("--user-dir " + quoted(userdata) + " formats update" + (json ? " --json" : ""),
                           // A proxy of the machine must not stand between the test and its server.
                           "ZUNA_SUPPLDATA_DIR=" + quoted(suppldata) + " no_proxy=127.0.0.1 NO_PROXY=127.0.0.1", 60);
  }

  std::string local_list() const { return read_bytes(userdata / "supported_acctypes.txt"); }
  std::string local_recognizer() const { return read_bytes(userdata / "accountident.zuna"); }
};

// A valid recognizer file whose bytes differ from the installed one.
std::string new_recognizer(const std::string& installed) { return installed + "\n"; }

TEST_F(CliFormatsUpdateTest, ADifferentListInstallsTheSignedRecognizerFileAndTheList) {
  struct Case {
    const char* name;
    const char* server_list;
    std::vector<std::string> new_types;
  };
  const Case cases[] = {
      {"new types", "dkb_giro,new_bank_giro,ing_giro,other_bank_credit\n", {"new_bank_giro", "other_bank_credit"}},
      {"a type removed", "ing_giro\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case has installed its list and recognizer file. Without putting both back, the
    // second case would find the expected recognizer already in place and pass without an
    // installation.
    write_bytes(userdata / "supported_acctypes.txt", LOCAL_LIST);
    write_bytes(userdata / "accountident.zuna", installed_recognizer);
    const auto recognizer = new_recognizer(installed_recognizer);
    publish({c.server_list, recognizer, Signature::Good});
    // Declared inside the loop so that each case's server is stopped before the next one starts.
    UpdateServer server(*credentials, www, request_log, "normal");
    ASSERT_NE(server.port(), 0);
    configure(server.port());

    const auto run = update(true);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_TRUE(report.at("updated").get<bool>());
    // In the second case dkb_giro is gone and nothing is added: the update still takes place, but
    // with no new types.
    EXPECT_EQ(report.at("new_types").get<std::vector<std::string>>(), c.new_types);
    EXPECT_EQ(local_list(), c.server_list);
    EXPECT_EQ(local_recognizer(), recognizer);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliFormatsUpdateTest, NewTypesArePrintedOnePerLine) {
  publish({"dkb_giro,ing_giro,new_bank_giro\n", new_recognizer(installed_recognizer), Signature::Good});
  UpdateServer server(*credentials, www, request_log, "normal");
  configure(server.port());

  const auto run = update();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "updated the recognizer file; new account types: 1\nnew_bank_giro\n");
}

TEST_F(CliFormatsUpdateTest, TheSameListInAnotherOrderChangesNothing) {
  // As a set this is dkb_giro and ing_giro, the same as LOCAL_LIST, although the order differs and
  // ing_giro appears twice.
  publish({"ing_giro,dkb_giro,ing_giro\n", new_recognizer(installed_recognizer), Signature::Good});
  UpdateServer server(*credentials, www, request_log, "normal");
  configure(server.port());
  // The published file is one newline longer than the installed one, so an unwanted installation
  // would show in this comparison.
  const auto recognizer_before = local_recognizer();

  const auto run = update();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "no new account types: the update server lists the installed ones\n");
  EXPECT_EQ(local_list(), LOCAL_LIST);
  EXPECT_EQ(local_recognizer(), recognizer_before);
  // Only the list was fetched.
  EXPECT_EQ(read_bytes(request_log).find("accountident"), std::string::npos);
}

TEST_F(CliFormatsUpdateTest, EveryRequestNamesTheUpdaterVersionAndSystem) {
  // The list has to differ from the local one, or the recognizer file and its signature would not
  // be requested.
  publish({"dkb_giro,new_bank_giro\n", new_recognizer(installed_recognizer), Signature::Good});
  UpdateServer server(*credentials, www, request_log, "normal");
  configure(server.port());

  ASSERT_EQ(update().exit_code, 0);
  const std::string folder = "/wp-content/uploads/ZUNA/Account_Update/";
  // regex_match has to cover the whole log line, including the space after the closing bracket.
  // The group captures the file name without its folder.
  const std::regex request(folder + "(supported_acctypes\\.txt|accountident\\.zuna|accountident\\.zuna\\.sig)\t"
                           "ZUNA Account Updater \\(v[^ ]+.* on Linux\\) ");
  std::istringstream log(read_bytes(request_log));
  std::vector<std::string> paths;
  for (std::string line; std::getline(log, line);) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, request)) << line;
    // After a failed match the result is empty; after a successful one it holds two entries, the
    // line and the file name.
    if (match.size() > 1) paths.push_back(match[1]);
  }
  // Compared in order: the list decides whether the other two are fetched at all.
  EXPECT_EQ(paths, (std::vector<std::string>{"supported_acctypes.txt", "accountident.zuna", "accountident.zuna.sig"}));
}

TEST_F(CliFormatsUpdateTest, AFailedUpdateReportsOneLineAndLeavesBothFilesAsTheyWere) {
  // The first four start a server in that mode. NotListening configures a port that has been
  // closed again, and NotConfigured an empty address.
  enum class Serve { Normal, Truncate, Unsized, Slow, NotListening, NotConfigured };
  struct Case {
    const char* name;
    // Its list pointer refers to new_list, which outlives the table.
    Publication publication;
    Serve serve;
    const char* message;
    bool keys_installed = true;
    // The cases with 4096 let the list of 32 bytes through, so the limit is met at the recognizer
    // file.
    long max_bytes = 1 << 20;
  };
  // An empty mode means that no server is started.
  const auto server_mode = [](Serve serve) -> std::string {
    switch (serve) {
      case Serve::Normal: return "normal";
      case Serve::Truncate: return "truncate";
      case Serve::Unsized: return "unsized";
      case Serve::Slow: return "slow";
      case Serve::NotListening:
      case Serve::NotConfigured: return "";
    }
    return "";
  };
  const std::string good = new_recognizer(installed_recognizer);
  const std::string new_list = "dkb_giro,ing_giro,new_bank_giro\n";
  const Case cases[] = {
      {"list not found", {nullptr, good, Signature::Good}, Serve::Normal, "answered status 404"},
      {"signature of another key", {new_list.c_str(), good, Signature::Stranger}, Serve::Normal, "does not verify"},
      {"file changed after signing", {new_list.c_str(), good, Signature::Tampered}, Serve::Normal, "does not verify"},
      {"signature missing", {new_list.c_str(), good, Signature::Missing}, Serve::Normal,
       "signature could not be downloaded (nothing was changed): the update server answered status 404"},
      {"no key installed", {new_list.c_str(), good, Signature::Good}, Serve::Normal, "no Ed25519 public key", false},
      {"signed garbage", {new_list.c_str(), "{\"not\": \"recognizers\"}", Signature::Good}, Serve::Normal,
       "recognizer file is not valid"},
      {"truncated answer", {new_list.c_str(), good, Signature::Good}, Serve::Truncate, "was cut off"},
      {"answer too large", {new_list.c_str(), good, Signature::Good}, Serve::Normal, "is larger than 4096 bytes",
       true, 4096},
      {"answer too large, its size not announced", {new_list.c_str(), good, Signature::Good}, Serve::Unsized,
       "is larger than 4096 bytes", true, 4096},
      {"no server listening", {new_list.c_str(), good, Signature::Good}, Serve::NotListening,
       "no connection to the update server"},
      {"server too slow", {new_list.c_str(), good, Signature::Good}, Serve::Slow, "did not answer in time"},
      {"no server configured", {new_list.c_str(), good, Signature::Good}, Serve::NotConfigured,
       "no update server is configured"},
  };
  // Taken once, because no case may change the file; a case that did would make the later ones
  // fail too.
  const auto recognizer_before = local_recognizer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the case without a signature would find the one left by the tampered case before
    // it, and fail for another reason.
    fs::remove_all(www);
    fs::create_directories(www);
    publish(c.publication);
    if (!c.keys_installed) fs::remove_all(suppldata / "update_keys");
    std::optional<UpdateServer> server;
    if (const auto mode = server_mode(c.serve); !mode.empty()) {
      server.emplace(*credentials, www, request_log, mode);
      ASSERT_NE(server->port(), 0);
    }
    // A running server gives its own port, NotListening a free one that refuses connections, and
    // NotConfigured 0.
    const int port = server ? server->port() : c.serve == Serve::NotListening ? unused_port() : 0;
    // The slow case has to run into its timeout, so 2 seconds instead of 10 keep the test short.
    configure(port, c.serve == Serve::Slow ? 2 : 10, c.max_bytes);

    const auto run = update();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("zuna-cli: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(local_list(), LOCAL_LIST);
    EXPECT_EQ(local_recognizer(), recognizer_before);
    // The cases after this one need the key again, or they would fail for its absence and not for
    // their own reason.
    if (!c.keys_installed) install_key();
  }
  // Nothing is left behind in the user-data folder by the failed attempts.
  for (const auto& entry : fs::directory_iterator(userdata)) {
    // A leading dot marks a leftover here, such as a partly written file not yet renamed to its
    // final name.
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

}  // namespace
}  // namespace zuna
