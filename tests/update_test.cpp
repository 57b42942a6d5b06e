// Tests of the updater: the version rule, the check worker, the download
// worker against a local HTTPS server with a throwaway certificate authority,
// archives signed in the test in minisign's format, the installer script and
// the stand-in that runs it. Under Wine the transfers go through Windows' own
// TLS, to servers that the Windows suite started (update_fixture.h).

#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "test_names.h"
#include "update/archive.h"
#include "update/http.h"
#include "update/installer.h"
#include "update/manifest.h"
#include "update/settings.h"
#include "update/signature.h"
#include "update/unfinished_update.h"
#include "update/unpacked_listing.h"
#include "update/version.h"
#include "update/workers.h"
#include "update_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace update_fixture;

// The stand-in for cmd.exe runs the installer script where cmd.exe is
// missing; the Windows build has none (TRIDANO_CMD_STANDIN is empty there).
const char* const standin_missing =
    "the stand-in runs the installer script only where cmd.exe is missing; under Wine the "
    "end-to-end test runs it with cmd.exe";
bool no_standin() { return QStringLiteral(TRIDANO_CMD_STANDIN).isEmpty(); }

// What runs the installer script here: cmd.exe on Windows, else the stand-in.
QString interpreter() {
#ifdef _WIN32
  // The path is built from the SystemRoot variable, so the test depends neither on the drive that
  // holds Windows nor on a PATH search.
  return QDir(qEnvironmentVariable("SystemRoot")).filePath(QStringLiteral("System32/cmd.exe"));
#else
  return QStringLiteral(TRIDANO_CMD_STANDIN);
#endif
}

// ---------------------------------------------------------------------------
// Version rule

struct version_case {
  const char* a;
  const char* b;
  // How a stands to b: 1 for newer, 0 for equal, -1 for older. The test compares for equality, not
  // for the sign, so compare_versions has to return exactly these values.
  int order;
};

// Each pair runs in both directions, so a rule that favours its first argument fails. By text
// "1.0.10" would sort before "1.0.9", as '1' comes before '9'; by number it is newer. A missing
// number counts as zero, leading zeros do not matter, and the 20-digit pair is above the largest
// 64-bit value, 18446744073709551615, so the numbers cannot simply be converted to integers.
class version_rule : public ::testing::TestWithParam<version_case> {};

TEST_P(version_rule, compares_numbers_not_texts) {
  const version_case& c = GetParam();
  auto r = update::compare_versions(c.a, c.b);
  ASSERT_TRUE(r.ok()) << c.a << " vs " << c.b;
  EXPECT_EQ(*r, c.order) << c.a << " vs " << c.b;
  auto back = update::compare_versions(c.b, c.a);
  ASSERT_TRUE(back.ok());
  // With the arguments swapped the result changes sign, and equal versions stay at 0.
  EXPECT_EQ(*back, -c.order);
}

INSTANTIATE_TEST_SUITE_P(
    cases, version_rule,
    ::testing::Values(version_case{"1.0.10", "1.0.9", 1}, version_case{"1.0.10", "1.0.2", 1},
                      version_case{"1.1", "1.0.2", 1}, version_case{"1.0.2", "1.0.2.0", 0},
                      version_case{"1.0.2", "1.0.2", 0}, version_case{"1.0.1", "1.0.2", -1},
                      version_case{"01.0.2", "1.0.2", 0}, version_case{"2", "1.99.99", 1},
                      version_case{"1.0.99999999999999999999", "1.0.99999999999999999998", 1}),
    [](const testing::TestParamInfo<version_case>& case_info) {
      // GoogleTest takes only letters, digits and underscores in a test name and wants each name
      // once. The two versions therefore go through name_of, and a pair may not be listed twice.
      return test_names::name_of({case_info.param.a, QStringLiteral("vs"), case_info.param.b});
    });

// The right-hand side is a valid version throughout, so a refusal can come only from the left one.
// Blanks, signs, prefixes, suffixes and empty numbers between dots are refused rather than trimmed
// or read as zero.
TEST(version_rule_text, refuses_what_is_not_dotted_numbers) {
  for (const char* bad :
       {"", "newest", "1..2", "1.0.", ".1", "v1.0.3", " 1.0.3", "1.0.3-beta", "1,0,3", "-1.0"})
    EXPECT_FALSE(update::compare_versions(bad, "1.0.2").ok()) << '"' << bad << '"';
}

TEST(update_settings, environment_may_move_the_manifest) {
  // A value set outside the test would break the first expectation, so the variable is cleared
  // before it. It is cleared again at the end because the environment belongs to the whole process
  // and later tests would see it.
  qunsetenv("TRIDANO_UPDATE_URL");
  EXPECT_EQ(update::manifest_address(), update::update_url());
  qputenv("TRIDANO_UPDATE_URL", "https://127.0.0.1:1/m.json");
  EXPECT_EQ(update::manifest_address(), "https://127.0.0.1:1/m.json");
  qunsetenv("TRIDANO_UPDATE_URL");
}

TEST(update_settings, build_constants) {
  // The program's own version is dotted whole numbers, as announced ones are.
  const auto own = update::compare_versions(CURRENT_VERSION, "0");
  ASSERT_TRUE(own.ok()) << CURRENT_VERSION.toStdString();
  // Comparing with "0" does two jobs: it proves that the version parses, and the result 1 means
  // that at least one of its numbers is above zero.
  EXPECT_EQ(*own, 1);
  EXPECT_TRUE(update::update_url().startsWith("https://"));
  EXPECT_TRUE(update::update_url().endsWith("/downloads/kestavo/apps/version.json"));
  // A minisign public key is 2 bytes of algorithm, 8 of key id and 32 of Ed25519 key, 42 in all.
  // fromBase64 skips foreign characters by default instead of failing, so the decoded size is what
  // shows a damaged constant.
  EXPECT_EQ(QByteArray::fromBase64(update::public_key()).size(), 42);
}

// ---------------------------------------------------------------------------
// The check worker

const QByteArray sig_member =
    R"("signature": "untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n")";

// Puts the version into the JSON text as it stands, without escaping, so it must hold no quote or
// backslash. The "other" member shows that entries of other programs do not disturb the check. In
// sig_member the raw string keeps \n as two characters, which the JSON parser turns into line
// feeds.
QByteArray manifest(const char* version) {
  return QByteArray(R"({"other": 1, "tridano": {"version": ")") + version +
         R"(", "url": "https://127.0.0.1/u.zip", )" + sig_member + "}}";
}

// The version the check is told the program runs.
const char* const running = "1.0.2";

// What one run of the check posted, in the order the UI thread ran it.
struct check_run {
  std::vector<std::string> calls;  // "store", "show {version}"
  std::optional<update::manifest_entry> stored;
};

// Runs the check on the calling thread and only then the calls it posted. The callbacks write into
// the local `run`, so the queue has to be drained before this function returns.
check_run run_check(const QString& url, update::fetch_fn fetch) {
  check_run run;
  ui_queue ui;
  update::check_for_updates({url, running, std::move(fetch)}, ui.poster(),
                            {[&](update::manifest_entry e) {
                               run.calls.push_back("store");
                               run.stored = e;
                             },
                             [&](QString v) { run.calls.push_back("show " + v.toStdString()); }});
  // The worker has returned: everything it posted is queued.
  ui.run_until([&] { return ui.pending() == 0; });
  // The last call is not missed: pending() drops as soon as a call is taken out, but run_until
  // looks at its condition again only after that call has run.
  return run;
}

// Builds the exact list to compare with check_run::calls, so a missing, extra or swapped call
// shows. (true, "1.0.3") gives "store", "show 1.0.3"; (true, nullptr) gives "store" alone. An
// empty text is not the same as nullptr: it would expect a "show " call.
std::vector<std::string> expected_calls(bool stored, const char* shown) {
  std::vector<std::string> out;
  if (stored) out.push_back("store");
  if (shown) out.push_back(std::string("show ") + shown);
  return out;
}

void expect_stored_entry(const check_run& run) {
  // Guards the dereferences below. A failed ASSERT leaves only this helper, not the test that
  // called it.
  ASSERT_TRUE(run.stored);
  EXPECT_EQ(run.stored->url, "https://127.0.0.1/u.zip");
  // The real line feed in the expected text shows that the JSON escape was decoded, as minisign's
  // format needs separate lines.
  EXPECT_TRUE(run.stored->signature.startsWith("untrusted comment: x\n"));
}

// The manifest as the check reads it, handed over by a fetch that stands in
// for the server.
struct check_case {
  const char* name;
  QByteArray body;
  bool stored;        // the entry reaches the UI thread
  const char* shown;  // the version show_update_ui receives, or nullptr
};

// The cases fall into three groups against the running 1.0.2. A complete entry with a newer
// version is stored and shown, in the spelling received. A complete entry whose version is equal,
// older or unreadable is stored without a notice. An entry that lacks a member, or whose version
// is a number instead of text, is not stored at all.
std::vector<check_case> check_cases() {
  return {
      {"newer", manifest("1.0.3"), true, "1.0.3"},
      {"equal", manifest("1.0.2"), true, nullptr},
      {"numeric_not_text", manifest("1.0.10"), true, "1.0.10"},
      {"shown_as_received", manifest("1.1"), true, "1.1"},
      {"older", manifest("1.0.1"), true, nullptr},
      {"a_word", manifest("newest"), true, nullptr},
      {"empty_version", manifest(""), true, nullptr},
      {"no_version", R"({"tridano": {"url": "https://127.0.0.1/u.zip", )" + sig_member + "}}",
       false, nullptr},
      {"no_url", R"({"tridano": {"version": "1.0.3", )" + sig_member + "}}", false, nullptr},
      {"no_signature", R"({"tridano": {"version": "1.0.3", "url": "https://127.0.0.1/u.zip"}})",
       false, nullptr},
      {"version_not_text", R"({"tridano": {"version": 1.1, "url": "u", )" + sig_member + "}}",
       false, nullptr},
      {"no_entry", R"({"other": {"version": "9.0", "url": "u"}})", false, nullptr},
      {"not_an_object", R"([{"tridano": {}}])", false, nullptr},
      {"not_json", "<html>Not found</html>", false, nullptr},
      {"empty_body", "", false, nullptr},
  };
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside check_case.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const check_case& c, std::ostream* os) { *os << c.name; }

class check_worker : public ::testing::TestWithParam<check_case> {};

TEST_P(check_worker, posts_the_entry_then_at_most_one_notice) {
  const check_case& c = GetParam();
  std::vector<QString> asked;
  const check_run run = run_check("https://example.invalid/version.json",
                                  [&](const QString& url, const std::stop_token&) {
                                    asked.push_back(url);
                                    return result<QByteArray, QString>(c.body);
                                  });
  // A list of one element means that the fetch ran exactly once and received the address
  // unchanged.
  EXPECT_EQ(asked, std::vector<QString>{"https://example.invalid/version.json"});
  EXPECT_EQ(run.calls, expected_calls(c.stored, c.shown));
  if (c.stored) expect_stored_entry(run);
}

INSTANTIATE_TEST_SUITE_P(cases, check_worker, ::testing::ValuesIn(check_cases()),
                         test_names::by_name{});

TEST(check_worker_fetch, a_failed_or_missing_fetch_posts_nothing) {
  EXPECT_TRUE(run_check("u", [](const QString&, const std::stop_token&) {
                return result<QByteArray, QString>(failed{QStringLiteral("no connection")});
              }).calls.empty());
  // Calling an empty std::function throws std::bad_function_call, so the check has to notice that
  // it has no fetch before it calls one.
  EXPECT_TRUE(run_check("u", update::fetch_fn()).calls.empty());
}

// Started as a worker the check returns at once; the caller's own queue
// keeps running while the fetch waits. The worker holds `post` until it
// ends, which the token shows.
TEST(check_worker_fetch, a_waiting_fetch_never_blocks_the_caller) {
  // What the worker's callbacks use is declared before the worker. Locals are destroyed in reverse
  // order and a jthread joins in its destructor, so the queue, the mutex and the flags outlive the
  // thread.
  ui_queue ui;
  std::mutex mutex;
  std::condition_variable answered;
  bool answer = false;
  bool posted = false;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> alive = token;
  auto post = ui.poster();
  std::jthread worker = update::start_check(
      {"u", running,
       [&](const QString&, const std::stop_token&) {
         // The condition covers an answer given before the worker gets here as well as spurious
         // wake-ups. This fetch ignores its stop token, so only setting `answer` ends it; without
         // that the join at the end of the test would wait forever.
         std::unique_lock lock(mutex);
         answered.wait(lock, [&] { return answer; });
         return result<QByteArray, QString>(failed{QStringLiteral("timed out")});
       }},
      [post, token](std::function<void()> f) { post(std::move(f)); },
      {[&](update::manifest_entry) { posted = true; }, [&](QString) { posted = true; }});
  // Gives up the test's own reference and leaves those held by the post function. Without this
  // line `alive` could not expire, and the wait for the worker's end would run its full 60
  // seconds.
  token.reset();
  bool own_event_ran = false;
  ui.poster()([&] { own_event_ran = true; });
  EXPECT_TRUE(ui.run_until([&] { return own_event_ran; }));
  // If the check had run on this thread, start_check could not have returned while its fetch waits
  // for an answer that is given only further down.
  EXPECT_FALSE(alive.expired()) << "the worker should still be waiting for its fetch";
  {
    // The flag changes under the mutex that the fetch waits with. Otherwise the change and the
    // notification could fall between the fetch's look at `answer` and its going to sleep, and the
    // wake-up would be lost.
    std::lock_guard lock(mutex);
    answer = true;
  }
  answered.notify_all();
  // The end of the worker posts no call. run_until still sees it, because it looks at its
  // condition at least every 20 ms while the queue is empty. Calls posted before the end are run
  // afterwards, so that `posted` would show them.
  EXPECT_TRUE(ui.run_until([&] { return alive.expired(); }, 60s));
  ui.run_until([&] { return ui.pending() == 0; });
  EXPECT_FALSE(posted);
}

// The manifest fetched from the local HTTPS server: what the transport adds.
struct served_case {
  const char* name;
  QByteArray body;
  const char* route;  // how the server sends it
  bool stored;
  const char* shown;
};

// The body over the limit is a valid manifest followed by 1,048,576 blanks, which JSON allows
// after the value; only its size can be the reason to refuse it. The 404 case is stored like the
// plain one, as the check goes by the body alone.
std::vector<served_case> served_cases() {
  return {
      {"plain", manifest("1.0.3"), "files", true, "1.0.3"},
      {"status_not_looked_at", manifest("1.0.3"), "status404", true, "1.0.3"},
      {"after_redirect", manifest("1.0.3"), "redirect", true, "1.0.3"},
      {"over_one_mib", manifest("1.0.3") + QByteArray(1 << 20, ' '), "files", false, nullptr},
      {"plain_http_redirect", manifest("1.0.3"), "redirect-http", false, nullptr},
  };
}

void PrintTo(const served_case& c, std::ostream* os) { *os << c.name; }

// update_env already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class served_check : public update_env, public ::testing::WithParamInterface<served_case> {};

TEST_P(served_check, posts_what_arrived_over_verified_https) {
  const served_case& c = GetParam();
  write_all(www + "/version.json", c.body);
  const QString base = start_server();
  // The route is the first part of the path and tells the server how to send the file. The fetch
  // trusts the build's own authority, passed as ca_file.
  const check_run run =
      run_check(base + "/" + c.route + "/version.json", update::https_fetch(ca_file));
  EXPECT_EQ(run.calls, expected_calls(c.stored, c.shown));
  if (c.stored) expect_stored_entry(run);
}

INSTANTIATE_TEST_SUITE_P(cases, served_check, ::testing::ValuesIn(served_cases()),
                         test_names::by_name{});

// The manifest is the one that gets stored and shown in the "plain" case of served_check, so
// silence here can come only from the certificate. The expired certificate goes with the regular
// server's key, while the stranger has a key of its own.
TEST_F(update_env, check_is_silent_when_the_certificate_is_not_trusted_or_expired) {
  write_all(www + "/version.json", manifest("1.0.3"));
  for (const char* cert : {"stranger", "expired"}) {
    const QString base =
        start_server(QString(cert) + ".pem",
                     QString(cert) == QString("expired") ? "server.key" : "stranger.key");
    EXPECT_TRUE(run_check(base + "/files/version.json", update::https_fetch(ca_file)).calls.empty())
        << cert;
  }
}

// The limit of 1.5 seconds is handed to the fetch, so the test ends soon although the server gives
// no answer. The timeout counts as a failed fetch and no message reaches the window.
TEST_F(update_env, check_gives_up_at_its_time_limit_and_posts_nothing) {
  const QString base = start_server();
  EXPECT_TRUE(run_check(base + "/hang", update::https_fetch(ca_file, 1500ms)).calls.empty());
}

// A stop ends a check that waits for a server with hours of time left; the
// join returns once the worker has ended, and it posted nothing.
TEST_F(update_env, a_stopped_check_ends_and_posts_nothing) {
  const QString base = start_server();
  ui_queue ui;
  bool posted = false;
  // With a limit of ten hours the time limit cannot be what ends the transfer, which leaves the
  // stop request.
  std::jthread worker = update::start_check(
      {base + "/hang", running, update::https_fetch(ca_file, 10h)}, ui.poster(),
      {[&](update::manifest_entry) { posted = true; }, [&](QString) { posted = true; }});
  // Well into the transfer: connected and waiting for the answer.
  QThread::msleep(300);
  worker.request_stop();
  worker.join();
  // After the join nothing more can be posted. Whatever was queued earlier is run now, so that
  // `posted` would reveal it; with an empty queue this returns at once.
  ui.run_until([&] { return ui.pending() == 0; });
  EXPECT_FALSE(posted);
}

// A download stopped while the body trickles in ends, removes what it wrote
// and posts nothing; the installation is as it was.
TEST_F(update_env, a_stopped_download_ends_and_leaves_the_installation_as_it_was) {
  // The padded archive keeps the slow route busy for many seconds, so the stop surely comes before
  // the body is complete. The archive has to exist before sign(), which reads it from the served
  // folder.
  make_zip(www + "/update.zip", padded_archive());
  const QByteArray signature = sign("update.zip", "tridano 1.0.3");
  const QString base = start_server();
  ui_queue ui;
  std::vector<std::string> calls;
  std::jthread worker = update::start_download(
      request_for(base + "/trickle/update.zip", signature), ui.poster(),
      {[&](double) { calls.push_back("progress"); }, [&] { calls.push_back("finalize"); },
       [&](QString m) { calls.push_back(m.toStdString()); }});
  // The first posted call shows that the transfer has begun, so the stop hits a worker that has
  // already written a part of the archive.
  ASSERT_TRUE(ui.run_until([&] { return !calls.empty(); }));
  worker.request_stop();
  worker.join();
  // Drops the calls that ran before the stop, so the loop below sees only those still queued at
  // the join. Progress posted before the worker noticed the stop may be among them; finalize or an
  // error message may not.
  calls.clear();
  ui.run_until([&] { return ui.pending() == 0; });
  for (const std::string& call : calls) EXPECT_EQ(call, "progress");
  expect_untouched();
}

// ---------------------------------------------------------------------------
// Signature

TEST_F(update_env, signature_checks) {
  make_zip(www + "/update.zip", good_archive());
  const QString zip = www + "/update.zip";
  const QByteArray good = sign("update.zip", "tridano 1.0.3");
  EXPECT_TRUE(update::verify_archive(zip, good, test_public_key, "1.0.3").ok());
  // The same text with CR LF line ends, as a manifest written on Windows may hold it.
  QByteArray crlf = good;
  // Works on a copy, so `good` keeps its plain line feeds for the cases below.
  crlf.replace("\n", "\r\n");
  EXPECT_TRUE(update::verify_archive(zip, crlf, test_public_key, "1.0.3").ok());

  struct bad {
    const char* what;
    QByteArray signature;
    QByteArray key;
    const char* version;
  };
  // Swapping between 'A' and 'B' guarantees a change whatever the character was. Character 20 of
  // the second line begins in byte 15 of the decoded data (20 * 6 / 8). The first 10 bytes are
  // algorithm and key id, so the damage lies in the signature itself and the line remains valid
  // base64.
  QByteArray one_bit = good;
  const qsizetype line2 = one_bit.indexOf('\n') + 1;
  one_bit[line2 + 20] = one_bit[line2 + 20] == 'A' ? 'B' : 'A';
  QByteArray extra = good;
  // Four characters put in after the fourth keep the groups of base64 whole. The line still
  // decodes, but to 77 bytes instead of 2 + 8 + 64 = 74, so only a check of the length can refuse
  // it.
  extra.insert(line2 + 4, "AAAA");
  // Each case spoils one input and keeps the others good. The malformed key has four characters,
  // at most 3 bytes instead of 42. For "three lines" the search starts before the final line feed,
  // finds the one in front of the fourth line and cuts there, which removes the signature over the
  // trusted comment.
  const std::vector<bad> cases = {
      {"another version", good, test_public_key, "1.0.4"},
      {"empty", "", test_public_key, "1.0.3"},
      {"one changed character", one_bit, test_public_key, "1.0.3"},
      {"longer signature", extra, test_public_key, "1.0.3"},
      {"built-in key malformed", good, "RWQ=", "1.0.3"},
      {"three lines", good.left(good.lastIndexOf('\n', good.size() - 2)), test_public_key, "1.0.3"},
  };
  for (const bad& b : cases) {
    auto r = update::verify_archive(zip, b.signature, b.key, b.version);
    EXPECT_FALSE(r.ok()) << b.what;
  }
}

// The tests' own signatures are minisign's: its tool accepts them, prehashed
// and legacy, and refuses them for another file.
TEST_F(update_env, the_tests_signatures_are_the_minisign_tools_own) {
#ifdef _WIN32
  GTEST_SKIP() << "the minisign tool runs on the build machine only; the Linux tests check this";
#endif
  write_all(root + "/test.pub", signers.at("test").public_key_file());
  make_zip(www + "/update.zip", good_archive());
  write_all(www + "/other.bin", "another file");
  for (const bool legacy : {false, true}) {
    // The signature goes outside the served folder and is named with -x. The tool can then check
    // the same signature against both files, and the second round replaces the prehashed one with
    // the legacy one.
    write_all(root + "/update.zip.minisig", sign("update.zip", "tridano 1.0.3", "test", legacy));
    for (const char* file : {"update.zip", "other.bin"}) {
      QProcess p;
      p.setProcessChannelMode(QProcess::MergedChannels);
      p.start("minisign", {"-V", "-p", root + "/test.pub", "-m", www + "/" + file, "-x",
                           root + "/update.zip.minisig"});
      ASSERT_TRUE(p.waitForFinished(60000));
      // Compares two truth values: the exit code must be 0 for update.zip and must not be 0 for
      // the other file. The QString makes this a comparison of text instead of pointers.
      EXPECT_EQ(p.exitCode() == 0, QString(file) == "update.zip")
          << file << (legacy ? " legacy: " : ": ") << p.readAll().toStdString();
    }
  }
}

// ---------------------------------------------------------------------------
// The download worker

TEST(content_length, is_a_whole_number_of_digits_with_blanks_around) {
  struct c {
    const char* header;
    std::optional<std::uint64_t> total;
  };
  // The two long values mark the edge of the range. Nineteen nines are above the signed 64-bit
  // maximum but fit the unsigned one, 18446744073709551615; twenty nines do not fit and have to be
  // refused instead of wrapping round. Blanks may surround the digits but not split them.
  for (const c& x :
       {c{"0", 0}, c{"8192", 8192}, c{" 42\t", 42}, c{"007", 7},
        c{"9999999999999999999", 9999999999999999999u}, c{"", std::nullopt}, c{"  ", std::nullopt},
        c{"1.5", std::nullopt}, c{"-1", std::nullopt}, c{"+1", std::nullopt},
        c{"12a", std::nullopt}, c{"1 2", std::nullopt}, c{"99999999999999999999", std::nullopt}}) {
    const auto got = update::parse_content_length(x.header);
    ASSERT_EQ(got.ok(), x.total.has_value()) << '"' << x.header << '"';
    if (x.total) {
      EXPECT_EQ(*got, *x.total) << x.header;
    }
  }
}

TEST_F(update_env, downloads_verifies_unpacks_and_installs) {
  make_zip(www + "/update.zip", good_archive());
  // The signature text has several lines, and a JSON string cannot hold a raw line feed. The
  // manifest below therefore carries each one as \n, replaced in a copy so that this text stays as
  // signed.
  const QByteArray signature = sign("update.zip", "tridano 1.0.3");
  const QString base = start_server();
  const qint64 size = QFileInfo(www + "/update.zip").size();

  // The whole chain as the window runs it: check, notice, download, finalize.
  write_all(www + "/version.json", QByteArray(R"({"tridano": {"version": "1.0.3", "url": ")") +
                                       (base + "/redirect/update.zip").toUtf8() +
                                       R"(", "signature": ")" +
                                       QByteArray(signature).replace("\n", "\\n") + "\"}}");
  ui_queue ui;
  std::optional<update::manifest_entry> entry;
  QString shown;
  std::jthread check = update::start_check(
      {base + "/files/version.json", running, update::https_fetch(ca_file)}, ui.poster(),
      {[&](update::manifest_entry e) { entry = e; }, [&](QString v) { shown = v; }});
  // Waiting for the notice is enough, because the check posts the entry before it and the queue
  // keeps that order. The entry must then be there.
  ASSERT_TRUE(ui.run_until([&] { return !shown.isEmpty(); }));
  ASSERT_TRUE(entry);
  EXPECT_EQ(shown, "1.0.3");

  // The request is built from what came out of the manifest, not from the local variables, so the
  // address and the signature have made the whole trip through JSON.
  update::download_request r = request_for(entry->url, entry->signature, entry->version);
  const outcome o = download(r);
  // GoogleTest evaluates the message only when the check fails, so front() is not called on an
  // empty list. ASSERT stops here, because the checks below mean nothing without a finished
  // download.
  ASSERT_TRUE(o.errors.empty()) << o.errors.front().toStdString();
  ASSERT_TRUE(o.finalized);
  ASSERT_FALSE(o.progress.empty());
  // One report per 8192 bytes or less, rounded up: an archive of 10,000 bytes needs at least
  // (10000 + 8191) / 8192 = 2 reports.
  EXPECT_GE(o.progress.size(), std::size_t((size + 8191) / 8192));
  double last = 0;
  for (double f : o.progress) {
    EXPECT_GT(f, last);
    // A step may cover 8192 bytes at most. The extra half byte absorbs the rounding when a
    // fraction is turned back into bytes. Together with the strict growth above, this rules out
    // repeated values and jumps.
    EXPECT_LE((f - last) * double(size), 8192.5);
    last = f;
  }
  EXPECT_DOUBLE_EQ(o.progress.back(), 1.0);
  EXPECT_EQ(read_all(install + "/update.zip"), read_all(www + "/update.zip"));
  // The program was packed with mode 0755 and the logo with the default 0644. The pair shows that
  // execute rights come out where they belong and not on every file.
  EXPECT_TRUE(QFileInfo(install + "/temp_update/tridano.exe").isExecutable());
  EXPECT_FALSE(QFileInfo(install + "/temp_update/_internal/logo.png").isExecutable());
  EXPECT_TRUE(QFileInfo(install + "/temp_update/_internal/empty").isDir());
  EXPECT_TRUE(update::holds_whole_unpack(install + "/temp_update"));
}

// What a finished download leaves, installed by the script through the stand-in.
TEST_F(update_env, the_installer_script_installs_a_finished_download) {
  if (no_standin()) GTEST_SKIP() << standin_missing;
  // Puts the archive where a download would leave it and unpacks it under the name that the script
  // copies from, so this test needs no server and no signature.
  make_zip(install + "/update.zip", good_archive());
  ASSERT_TRUE(update::unpack_archive(install + "/update.zip", install + "/temp_update").ok());
  ASSERT_TRUE(update::write_and_start_installer(install, QStringLiteral(TRIDANO_CMD_STANDIN)).ok());
  EXPECT_EQ(read_all(install + "/update.bat"), update::installer_script());
  // The stand-in waits 2 seconds, then installs and starts the new program.
  EXPECT_TRUE(wait_until([&] {
    // Both conditions are needed. The started program writes its mark in its own time while the
    // script goes on to delete itself, so neither event alone tells that the other has happened.
    return QFile::exists(install + "/started.mark") && !QFile::exists(install + "/update.bat");
  }));
  // The new program wrote its working folder into the mark, which shows where it was started.
  // Canonical paths are compared because the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(QDir(read_all(install + "/started.mark").trimmed()).canonicalPath(),
            QDir(install).canonicalPath());
  EXPECT_EQ(read_all(install + "/tridano.exe"), new_program);
  EXPECT_TRUE(QFileInfo(install + "/tridano.exe").isExecutable());
  EXPECT_EQ(read_all(install + "/_internal/logo.png"), "new logo");
  EXPECT_EQ(read_all(install + "/_internal/sub/deep.txt"), "deep");
  EXPECT_TRUE(QFileInfo(install + "/_internal/empty").isDir());
  EXPECT_EQ(read_all(install + "/readme.txt"), "new readme");
  // The script deletes the old support folder before it copies; files of the old version would
  // otherwise stay mixed with the new ones.
  EXPECT_FALSE(QFile::exists(install + "/_internal/old.txt"));
  EXPECT_FALSE(QFile::exists(install + "/update.zip"));
  EXPECT_FALSE(QFile::exists(install + "/temp_update"));
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
}

TEST_F(update_env, without_content_length_the_bar_stays_at_zero_and_the_update_goes_ahead) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine's TLS does not pass a TLS session's end (close_notify) on, so a body that "
                  "ends with the connection is taken there for one cut off";
#endif
  make_zip(www + "/update.zip", good_archive());
  const QByteArray signature = sign("update.zip", "tridano 1.0.3");
  const QString base = start_server();
  const outcome o = download(request_for(base + "/nolength/update.zip", signature));
  EXPECT_TRUE(o.errors.empty()) << o.errors.front().toStdString();
  EXPECT_TRUE(o.finalized);
  // Without a total there is no fraction to compute, so no progress call is posted at all, not
  // even one with zero.
  EXPECT_TRUE(o.progress.empty());
  EXPECT_TRUE(QFile::exists(install + "/temp_update/tridano.exe"));
}

TEST_F(update_env, leftovers_of_an_earlier_attempt_are_replaced) {
  // The old archive is much longer than the new one. Writing over it without truncation would
  // leave a tail of 'z', which the comparison of the bytes below would show.
  write_all(install + "/update.zip", QByteArray(100000, 'z'));
  // Stale files lie at the top and in a subfolder that the new archive has too. Unpacking over the
  // old folder would keep them, and the installer copies everything it finds in temp_update.
  write_all(install + "/temp_update/stale.txt", "stale");
  write_all(install + "/temp_update/_internal/stale.txt", "stale");
  make_zip(www + "/update.zip", good_archive());
  const QByteArray signature = sign("update.zip", "tridano 1.0.3");
  const QString base = start_server();
  const outcome o = download(request_for(base + "/files/update.zip", signature));
  ASSERT_TRUE(o.finalized);
  EXPECT_EQ(read_all(install + "/update.zip"), read_all(www + "/update.zip"));
  EXPECT_FALSE(QFile::exists(install + "/temp_update/stale.txt"));
  EXPECT_FALSE(QFile::exists(install + "/temp_update/_internal/stale.txt"));
  EXPECT_TRUE(QFile::exists(install + "/temp_update/_internal/logo.png"));
}

// Links named like the updater's files, already in the installation folder,
// are replaced; what they point at is never written.
TEST_F(update_env, links_in_the_place_of_the_updaters_files_are_not_written_through) {
#ifdef _WIN32
  GTEST_SKIP() << "a link that a write follows needs a privilege on Windows; Qt makes shortcuts";
#endif
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.path() + "/precious.txt";
  write_all(outside, "precious");
  // A plain open for writing would follow this link and empty the file outside. The updater has to
  // remove the link first, so that a regular file takes its name.
  ASSERT_TRUE(QFile::link(outside, install + "/update.zip"));
  make_zip(www + "/update.zip", good_archive());
  const QByteArray signature = sign("update.zip", "tridano 1.0.3");
  const QString base = start_server();
  const outcome o = download(request_for(base + "/files/update.zip", signature));
  ASSERT_TRUE(o.finalized);
  EXPECT_EQ(read_all(outside), "precious");
  EXPECT_FALSE(QFileInfo(install + "/update.zip").isSymLink());

  ASSERT_TRUE(QFile::link(outside, install + "/update.bat"));
  write_all(root + "/refuse", "#!/bin/sh\nexit 1\n");
  // write_all makes a file without execute rights, and without them the interpreter could not be
  // started at all. The case meant here is one that starts and then refuses with exit code 1,
  // after the script has been written.
  QFile::setPermissions(root + "/refuse", QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(update::write_and_start_installer(install, root + "/refuse").ok());
  EXPECT_EQ(read_all(outside), "precious");
  EXPECT_FALSE(QFileInfo::exists(install + "/update.bat"));
}

// Each case changes one thing of a good update; none may install anything.
struct bad_download {
  // The defaults describe a good update, so a case names only what it changes. Designated
  // initializers have to follow the order of the fields: a new field needs a default, and moving
  // one can break the list of cases.
  const char* name;
  std::vector<zip_item> archive = {};                  // empty: the good archive
  std::function<void(QByteArray&)> edit_archive = {};  // applied to the archive's bytes
  QByteArray raw_body = {};                            // instead of an archive
  const char* route = "files";
  const char* signer = "test";
  const char* comment = "tridano 1.0.3";
  bool legacy = false;
  // The other file is signed with the key "test" whatever `signer` says, so the signature is
  // genuine but belongs to different bytes.
  bool sign_another_file = false;
  std::function<void(QByteArray&)> edit_signature = {};
  const char* version = "1.0.3";  // announced in the manifest
  const char* cert = "server";
  // Set where the transfer must be refused before the worker creates update.zip in the
  // installation.
  bool zip_never_opened = false;
  update::download_limits limits = {};
  update::unpack_limits unpack = {};
};

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The added entries stand behind the good ones. An unpack that checked each name just before
// writing it would have written the whole good archive by then, and the test requires that no
// unpack folder is left.
std::vector<zip_item> with(std::vector<zip_item> items) {
  auto base = good_archive();
  base.insert(base.end(), items.begin(), items.end());
  return base;
}

std::vector<bad_download> bad_downloads() {
  std::vector<bad_download> v;
  auto add = [&](bad_download d) { v.push_back(std::move(d)); };
  add({.name = "signature_of_another_file", .sign_another_file = true});
  add({.name = "signed_by_another_key", .signer = "other"});
  add({.name = "legacy_signature", .legacy = true});
  // The announced version is changed along with the comment, so the two agree again. Only the
  // second signature, which covers the first one and the trusted comment, can expose the edit.
  add({.name = "edited_trusted_comment",
       .edit_signature = [](QByteArray& s) { s.replace("tridano 1.0.3", "tridano 1.0.4"); },
       .version = "1.0.4"});
  add({.name = "comment_for_another_version", .comment = "tridano 1.0.1"});
  // One blank at the end is enough to refuse: the comment has to match the expected text exactly.
  add({.name = "comment_with_more", .comment = "tridano 1.0.3 "});
  add({.name = "truncated_body", .route = "truncated"});
  add({.name = "content_length_not_a_number", .route = "badlength", .zip_never_opened = true});
  add({.name = "html_error_page", .route = "error"});
  add({.name = "not_a_zip", .raw_body = QByteArray(50000, 'q')});
  // Seen from install/temp_update this name means install/x, which expect_untouched would find in
  // its listing of the installation.
  add({.name = "parent_step", .archive = with({{"../x", "evil"}})});
  add({.name = "absolute", .archive = with({{"/x", "evil"}})});
  add({.name = "drive", .archive = with({{"C:\\x", "evil"}})});
  add({.name = "backslash_parent_steps", .archive = with({{"a\\..\\..\\x", "evil"}})});
  add({.name = "colon", .archive = with({{"_internal/x:stream", "evil"}})});
  add({.name = "dot_component", .archive = with({{"_internal/./x", "evil"}})});
  add({.name = "empty_component", .archive = with({{"_internal//x", "evil"}})});
  // The mode marks a symbolic link, whose content is its target. Once created, it would lead later
  // writes out of the unpack folder.
  add({.name = "link", .archive = with({{"_internal/x", "../../..", 0120777}})});
  add({.name = "device", .archive = with({{"_internal/x", "", 0020644}})});
  // Windows treats both spellings as one file, so the later entry would overwrite the logo. The
  // archive has to be refused on Linux too, where the two could exist side by side.
  add({.name = "names_differ_in_case_only", .archive = with({{"_internal/LOGO.png", "other"}})});
  add({.name = "folder_spelt_two_ways", .archive = with({{"_INTERNAL/other.png", "other"}})});
  // Windows drops dots and blanks at the end of a name, so this entry would land on tridano.exe
  // itself. In the next case ".. " turns into a step to the parent folder in the same way.
  add({.name = "trailing_dot", .archive = with({{"tridano.exe.", "evil"}})});
  add({.name = "parent_step_with_trailing_blank", .archive = with({{"_internal/.. /x", "evil"}})});
  add({.name = "device_name", .archive = with({{"_internal/nul.txt", "evil"}})});
  // Windows gives these names to devices, whatever the extension and case.
  for (const auto& [name, entry] : std::vector<std::pair<const char*, std::string>>{
           {"device_com0", "_internal/com0"},
           {"device_com_superscript_one", "_internal/COM\xC2\xB9.txt"},
           {"device_lpt_superscript_two_as_folder", "_internal/lpt\xC2\xB2/x"},
           {"device_lpt_superscript_three", "lpt\xC2\xB3.log"},
           {"device_lpt9", "_internal/Lpt9.dat"},
           {"device_clock", "_internal/CLOCK$"},
           {"device_console_input", "_internal/conin$.txt"},
           {"device_console_output", "_internal/CONOUT$"},
           {"device_blank_before_extension", "_internal/Con .txt"},
           {"device_two_extensions", "_internal/aux.tar.gz"},
           {"device_two_dots", "_internal/nul..txt"},
           {"device_as_folder", "_internal/PRN/readme.txt"}})
    add({.name = name, .archive = with({{entry, "evil"}})});
  // The updater's own names, and libraries the loader would take for the program's.
  for (const auto& [name, entry] : std::vector<std::pair<const char*, std::string>>{
           {"installer_script_at_the_top", "update.bat"},
           {"installer_script_in_a_folder", "_internal/Update.BAT"},
           {"unpack_folder_at_the_top", "temp_update/tridano.exe"},
           {"unpack_folder_in_a_folder", "_internal/TEMP_UPDATE/x"},
           {"archive_at_the_top", "UPDATE.ZIP"},
           {"unpack_listing", "_internal/update_listing.txt"},
           {"library_beside_the_program", "Qt6Core.dll"},
           {"library_in_capitals", "LIBCRYPTO-3-X64.DLL"},
           {"library_redirection", "tridano.exe.local/comctl32.dll"}})
    add({.name = name, .archive = with({{entry, "evil"}})});
  // "_internal/" has 10 characters, so the name is 261 long, one past the limit.
  // names_close_to_refused_ones_are_unpacked uses 250 letters and accepts 260.
  add({.name = "name_longer_than_260",
       .archive = with({{"_internal/" + std::string(251, 'a'), "evil"}})});
  // The support folder, 31 folders and the file make 33 levels, one too many. The accepted
  // neighbour in names_close_to_refused_ones_are_unpacked has 30 folders and so 32 levels.
  add({.name = "name_deeper_than_32_levels",
       .archive = with({{"_internal/" + repeated("d/", 31) + "x", "evil"}})});
  add({.name = "unpacks_past_the_limit",
       .archive = with({{"_internal/big.bin", QByteArray(300000, 'b')}}),
       .unpack = {100000, 200000}});
  // Two entries of the very same name: made under different names, then one
  // is renamed in the archive's bytes (local header and central directory).
  add({.name = "duplicate_names",
       .archive = with({{"_internal/logA.png", "other"}}),
       .edit_archive = [](QByteArray& zip) {
         // libzip refuses to add a second entry of an existing name, hence the rename afterwards.
         // Both names have the same length, so the offsets stored in the archive stay right, and
         // replace() changes every occurrence.
         zip.replace("_internal/logA.png", "_internal/logo.png");
       }});
  // The good archive already holds readme.txt as a file, so the same name cannot also be a folder.
  add({.name = "file_used_as_folder", .archive = with({{"readme.txt/x", "evil"}})});
  add({.name = "no_program", .archive = {{"_internal/logo.png", "x"}, {"other.exe", "x"}}});
  add({.name = "no_support_folder", .archive = {{"tridano.exe", "x", 0100755}}});
  add({.name = "program_in_a_folder",
       .archive = {{"new/tridano.exe", "x"}, {"new/_internal/a", "x"}}});
  add({.name = "untrusted_certificate", .cert = "stranger"});
  add({.name = "expired_certificate", .cert = "expired"});
  add({.name = "redirect_to_plain_http", .route = "redirect-http", .zip_never_opened = true});
  // The two limits are tried separately. Here 4 MiB is reached long before 60 seconds are over; in
  // the stalled case the size limit is 2 GiB and only the 1.5 seconds can end the transfer.
  add({.name = "endless_body", .route = "endless", .limits = {60s, 4u << 20}});
  add({.name = "stalled_body", .route = "stall", .limits = {1500ms, std::uint64_t{2} << 30}});
  return v;
}

void PrintTo(const bad_download& c, std::ostream* os) { *os << c.name; }

class download_refused : public update_env, public ::testing::WithParamInterface<bad_download> {};

TEST_P(download_refused, reports_one_error_and_installs_nothing) {
  const bad_download& c = GetParam();
  if (!c.raw_body.isEmpty())
    write_all(www + "/update.zip", c.raw_body);
  else
    make_zip(www + "/update.zip", c.archive.empty() ? good_archive() : c.archive);
  // The bytes are edited before the archive is signed. The signature then fits the edited file,
  // and the refusal has to come from the archive's content.
  if (c.edit_archive) {
    QByteArray bytes = read_all(www + "/update.zip");
    c.edit_archive(bytes);
    write_all(www + "/update.zip", bytes);
  }
  QByteArray signature = sign("update.zip", c.comment, c.signer, c.legacy);
  if (c.sign_another_file) {
    write_all(www + "/other.bin", "another file");
    signature = sign("other.bin", c.comment);
  }
  // Unlike the archive, the signature is edited after signing, so it no longer fits what it
  // covers.
  if (c.edit_signature) c.edit_signature(signature);
  const QString cert = c.cert;
  const QString base =
      start_server(cert + ".pem", cert == "stranger" ? "stranger.key" : "server.key");
  update::download_request r =
      request_for(base + "/" + c.route + "/update.zip", signature, c.version);
  r.limits = c.limits;
  r.unpack = c.unpack;
  const outcome o = download(r);
  EXPECT_FALSE(o.finalized);
  // ASSERT, because the lines below read the first element. Exactly one message is expected: a
  // refusal must neither stay silent nor be reported twice.
  ASSERT_EQ(o.errors.size(), 1u);
  // Puts the message into the test report, where the wording of each case can be read even when
  // the test passes.
  RecordProperty("message", o.errors[0].toStdString());
  EXPECT_TRUE(o.errors[0].startsWith("Update failed: ")) << o.errors[0].toStdString();
  // Something has to follow the prefix, so a failure without a reason does not pass.
  EXPECT_GT(o.errors[0].size(), QStringLiteral("Update failed: ").size());
  if (c.zip_never_opened) {
    EXPECT_FALSE(QFile::exists(install + "/update.zip"));
  }
  expect_untouched();
  EXPECT_FALSE(QFile::exists(install + "/temp_update"))
      << "nothing may be unpacked from a refused archive";
}

INSTANTIATE_TEST_SUITE_P(cases, download_refused, ::testing::ValuesIn(bad_downloads()),
                         test_names::by_name{});

// An archive whose program carries no execute bit (packed without it, or by
// a Windows tool that records no mode) must not leave an installation that
// cannot start: the installer has already deleted the old program by then.
TEST_F(update_env, the_program_is_unpacked_runnable_whatever_mode_was_packed) {
  // The first program has a Unix mode without execute rights. The second comes from a DOS packer,
  // for which make_zip stores no attributes, so there is no mode to go by at all.
  const zip_item programs[] = {{"tridano.exe", new_program, 0100644},
                               {"tridano.exe", new_program, 0, ZIP_OPSYS_DOS}};
  int n = 0;
  for (const zip_item& program : programs) {
    auto items = good_archive();
    // Relies on good_archive() listing the program first. With another order this would replace
    // some other entry and leave two programs in the archive.
    items[0] = program;
    items.push_back({"notes.txt", "notes", 0, ZIP_OPSYS_DOS});
    const QString zip = root + QStringLiteral("/p%1.zip").arg(n);
    const QString out = root + QStringLiteral("/p%1").arg(n++);
    make_zip(zip, items);
    ASSERT_TRUE(update::unpack_archive(zip, out).ok()) << int(program.system);
    EXPECT_TRUE(QFileInfo(out + "/tridano.exe").isExecutable()) << int(program.system);
    // Only the program gains the right to run; another file without a recorded mode stays an
    // ordinary one.
    EXPECT_FALSE(QFileInfo(out + "/notes.txt").isExecutable());
    EXPECT_EQ(read_all(out + "/notes.txt"), "notes");
  }
}

// Names next to refused ones: a library below the top level, names that only
// begin like a device or an updater's file, a name at the length and depth
// limits.
TEST_F(update_env, names_close_to_refused_ones_are_unpacked) {
  // These names hold the refusals to whole names. "com10" has two digits, the bytes C2 B4 are an
  // accent and not a superscript digit, "update.bat.txt" only begins like the script, and a
  // library is refused at the top level but not below it. The last two names are exactly 260
  // characters and 32 levels.
  const std::vector<std::string> names = {"_internal/qwindows.dll",
                                          "_internal/console.txt",
                                          "_internal/com10.txt",
                                          "_internal/comx",
                                          "_internal/lpt.txt",
                                          "_internal/com\xC2\xB4",
                                          "_internal/update.bat.txt",
                                          "_internal/my_temp_update",
                                          "dll.txt",
                                          "_internal/" + std::string(250, 'a'),
                                          "_internal/" + repeated("d/", 30) + "x"};
  std::vector<zip_item> items = good_archive();
  for (const std::string& name : names) items.push_back({name, "fine"});
  make_zip(root + "/close.zip", items);
  const auto unpacked = update::unpack_archive(root + "/close.zip", root + "/out");
  ASSERT_TRUE(unpacked.ok()) << unpacked.error().toStdString();
  for (const std::string& name : names)
    EXPECT_EQ(read_all(root + "/out/" + QString::fromStdString(name)), "fine") << name;
}

// 20 names of 32,000 folders each are refused from their length alone, before
// any folder on their way is looked at; nothing is written.
TEST_F(update_env, names_of_thousands_of_folders_are_refused_at_once) {
  // Each name is a little over 64,000 bytes, just below the 65,535 that the zip format can record
  // for one. Checking all the folders on the way of 20 such names would mean 640,000 steps.
  std::vector<zip_item> items = good_archive();
  for (int i = 0; i < 20; ++i)
    items.push_back({"_internal/" + repeated("a/", 32000) + std::to_string(i), "deep"});
  make_zip(root + "/deep.zip", items);
  const auto unpacked = update::unpack_archive(root + "/deep.zip", root + "/out");
  ASSERT_FALSE(unpacked.ok());
  EXPECT_TRUE(unpacked.error().startsWith("the archive holds the unsafe name "));
  EXPECT_LT(unpacked.error().size(), 200) << "the name is shown cut short";
  EXPECT_FALSE(QFileInfo::exists(root + "/out"));
}

// The listing marks a whole unpack: once a file is gone, or one more is
// there, the folder no longer holds what it lists. A stopped or failed unpack
// leaves no folder at all.
TEST_F(update_env, the_listing_tells_a_whole_unpack) {
  make_zip(root + "/good.zip", good_archive());
  ASSERT_TRUE(update::unpack_archive(root + "/good.zip", root + "/whole").ok());
  EXPECT_TRUE(update::holds_whole_unpack(root + "/whole"));
  EXPECT_TRUE(QFile::exists(root + "/whole/" + update::listing_name));

  // Every variation gets a fresh unpack in its own folder, so a change made for one cannot
  // influence the next. Even the removal of the listing itself counts as not whole.
  ASSERT_TRUE(update::unpack_archive(root + "/good.zip", root + "/lost").ok());
  ASSERT_TRUE(QFile::remove(root + "/lost/_internal/sub/deep.txt"));
  EXPECT_FALSE(update::holds_whole_unpack(root + "/lost"));
  ASSERT_TRUE(update::unpack_archive(root + "/good.zip", root + "/grown").ok());
  write_all(root + "/grown/extra.txt", "extra");
  EXPECT_FALSE(update::holds_whole_unpack(root + "/grown"));
  ASSERT_TRUE(update::unpack_archive(root + "/good.zip", root + "/unlisted").ok());
  ASSERT_TRUE(QFile::remove(root + "/unlisted/" + update::listing_name));
  EXPECT_FALSE(update::holds_whole_unpack(root + "/unlisted"));
  EXPECT_FALSE(update::holds_whole_unpack(root + "/missing"));

  std::stop_source stop;
  // The stop is requested before the unpack begins, so the result does not depend on timing.
  stop.request_stop();
  EXPECT_FALSE(
      update::unpack_archive(root + "/good.zip", root + "/stopped", {}, stop.get_token()).ok());
  EXPECT_FALSE(QFileInfo::exists(root + "/stopped"));
}

TEST_F(update_env, unpack_limits_are_counted) {
  // The good archive has 6 entries and the large file makes 7. In the first call 5 entries are too
  // few while the bytes have ample room; in the second the entries have room but 300,000 bytes
  // exceed 200,000. The last call shows that the same archive passes with the default limits.
  make_zip(root + "/big.zip", with({{"_internal/big.bin", QByteArray(300000, 'b')}}));
  auto many =
      update::unpack_archive(root + "/big.zip", root + "/out1", {5, std::uint64_t{4} << 30});
  EXPECT_FALSE(many.ok());
  auto large = update::unpack_archive(root + "/big.zip", root + "/out2", {100000, 200000});
  EXPECT_FALSE(large.ok());
  EXPECT_FALSE(QFileInfo::exists(root + "/out2")) << "what was written before the limit stays";
  EXPECT_TRUE(update::unpack_archive(root + "/big.zip", root + "/out3").ok());
}

// ---------------------------------------------------------------------------
// An update's files found at the start

struct in_progress_case {
  const char* name;
  qint64 written_seconds_ago;  // negative: ahead of the clock
  qint64 system_started_seconds_ago;
  bool in_progress;
};

class update_files_age : public ::testing::TestWithParam<in_progress_case> {};

TEST_P(update_files_age, tells_work_that_may_be_under_way) {
  const in_progress_case& c = GetParam();
  // The clock is read once and both other times are derived from it, so the distances are exact
  // however slowly the test runs.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  EXPECT_EQ(update::may_be_in_progress(now.addSecs(-c.written_seconds_ago), now,
                                       now.addSecs(-c.system_started_seconds_ago)),
            c.in_progress);
}

// The age limit lies between 9 and 11 minutes. Files written 60 seconds ago are recent, but if the
// system started only 30 seconds ago, the process that wrote them is gone. A time one hour ahead
// cannot be trusted as recent and counts as old.
INSTANTIATE_TEST_SUITE_P(
    cases, update_files_age,
    ::testing::Values(in_progress_case{"just_written", 1, 3600, true},
                      in_progress_case{"nine_minutes_ago", 9 * 60, 3600, true},
                      in_progress_case{"eleven_minutes_ago", 11 * 60, 3600, false},
                      in_progress_case{"before_the_system_started", 60, 30, false},
                      in_progress_case{"far_ahead_of_the_clock", -3600, 7200, false}),
    test_names::by_name{});

// ---------------------------------------------------------------------------
// The installer script and its stand-in runner

TEST(installer_script, is_laid_out_line_by_line) {
  const QByteArray s = update::installer_script();
  // cmd.exe would take a byte order mark for the beginning of the first command.
  EXPECT_FALSE(s.startsWith("\xEF\xBB\xBF"));
  const QList<QByteArray> lines = s.split('\n');
  // Twenty line feeds split the text into 21 pieces. The last piece is what follows the final line
  // feed: 12 blanks without a line end.
  ASSERT_EQ(lines.size(), 21);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i + 1;
  EXPECT_EQ(lines[0], "\r");
  EXPECT_EQ(lines[20], QByteArray(12, ' '));
  const QByteArray pad(12, ' ');
  // The keys are line numbers counted from 1, hence lines[n - 1] below. The order matters: the old
  // files go before the new ones are copied, temp_update goes only after the copy, and the script
  // deletes itself last, %~f0 being its own full path.
  const std::map<int, QByteArray> commands = {
      {2, "@echo off"},
      {3, "timeout /t 2 /nobreak > nul"},
      {6, "if exist \"_internal\" rd /s /q \"_internal\""},
      {7, "if exist \"tridano.exe\" del /f /q \"tridano.exe\""},
      {10, "xcopy /e /y /q \"temp_update\\*\" \".\""},
      {13, "rd /s /q \"temp_update\""},
      {14, "del /q \"update.zip\""},
      {17, "start \"\" \"tridano.exe\""},
      {20, "del \"%~f0\""},
  };
  // The blank lines, the commands and the remarks below name each of the 20 lines once, so a line
  // that is added or moved makes a check fail.
  for (int n : {1, 4, 8, 11, 15, 18}) EXPECT_EQ(lines[n - 1], "\r") << n;
  for (const auto& [n, text] : commands) EXPECT_EQ(lines[n - 1], pad + text + "\r") << n;
  int group = 1;
  for (int n : {5, 9, 12, 16, 19}) {
    EXPECT_TRUE(lines[n - 1].startsWith(pad + ":: " + QByteArray::number(group++) + ". ")) << n;
    // A remark without text would be 12 blanks, the 6 characters of ":: 1. " and the carriage
    // return, 19 in all. A longer line therefore has some text.
    EXPECT_GT(lines[n - 1].size(), 12 + 7);
  }
}

TEST_F(update_env, finalize_fails_without_interpreter_or_folder_and_leaves_no_script) {
  // The script is written before the interpreter is started, so a failed start has to remove it
  // again. Otherwise the installation would keep an update.bat that nobody runs.
  EXPECT_FALSE(update::write_and_start_installer(install, root + "/no-such-interpreter").ok());
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
  EXPECT_FALSE(update::write_and_start_installer(root + "/no-such-folder", interpreter()).ok());
#ifndef _WIN32
  // An interpreter that refuses to start the script (Windows' cmd.exe starts
  // any script it is given)
  write_all(root + "/refuse", "#!/bin/sh\nexit 1\n");
  QFile::setPermissions(root + "/refuse", QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(update::write_and_start_installer(install, root + "/refuse").ok());
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
#endif
  expect_untouched();
}

// Runs the stand-in on a script and waits for it to accept or refuse it.
struct standin_result {
  bool finished;
  int exit_code;
  std::string err;
};
standin_result run_standin(const QString& script) {
  QProcess p;
  p.start(QStringLiteral(TRIDANO_CMD_STANDIN), {script});
  const bool finished = p.waitForFinished(20000);
  return {finished, p.exitCode(), p.readAllStandardError().toStdString()};
}

// Waits for a detached script to delete itself, as its last line does.
void wait_until_removed(const QString& path) {
  // The result is dropped on purpose: after the time limit this simply returns, and the caller's
  // own check of the file reports the failure.
  wait_until([&] { return !QFile::exists(path); }, 10s);
}

class standin_refuses : public ::testing::TestWithParam<const char*> {};

// The stand-in reads the whole script before it runs a line: a script with
// one foreign line runs nothing at all, not even the lines before it.
TEST_P(standin_refuses, scripts_with_any_foreign_command) {
  if (no_standin()) GTEST_SKIP() << standin_missing;
  QTemporaryDir dir;
  const QString d = dir.path();
  write_all(d + "/victim.txt", "keep me");
  // The deletion in front of the foreign line is valid by itself. A runner that took one line at a
  // time would have deleted the victim before it reached the line it refuses.
  write_all(d + "/s.bat",
            QByteArray("@echo off\r\ndel /q \"victim.txt\"\r\n") + GetParam() + "\r\n");
  const auto r = run_standin(d + "/s.bat");
  ASSERT_TRUE(r.finished);
  // A refused script ends the stand-in before anything is started.
  EXPECT_EQ(r.exit_code, 2) << GetParam();
  EXPECT_TRUE(QFile::exists(d + "/victim.txt")) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    lines, standin_refuses,
    ::testing::Values("echo hello", "del /q \"..\\victim.txt\"", "del /q \"/etc/passwd\"",
                      "rd /s /q \"C:\\Windows\"", "rd /s /q \"a/../..\"", "del /q victim.txt",
                      "start \"\" \"tridano.exe\" & calc", "del /q \"%TEMP%\\x\"",
                      "xcopy /e /y /q \"temp_update\" \".\"",
                      "xcopy /e /y /q \"temp_update\\*\" \"..\"", "copy a b", "set X=1",
                      "timeout /t -1 /nobreak > nul", "timeout /t 2 > nul", "dir > out.txt",
                      "if exist \"a\" start \"\" \"b\"", "if not exist \"a\" del /q \"a\"",
                      "start \"\" \"/bin/sh\"", "del \"%~f1\"", "call other.bat", "\"unclosed",
                      "rd /s /q \"sub\\dir\"", "del /q \"sub/victim.txt\"", "rd /s /q \".. \"",
                      "del /q \"victim.txt.\"", "rd /s /q \"...\""),
    [](const testing::TestParamInfo<const char*>& case_info) {
      return test_names::name_of(case_info.param);
    });

TEST(standin_runs, windows_meaning_of_the_commands) {
  if (no_standin()) GTEST_SKIP() << standin_missing;
  QTemporaryDir dir;
  const QString d = dir.path();
  write_all(d + "/gone/a.txt", "a");
  write_all(d + "/files_only/f.txt", "f");
  write_all(d + "/files_only/keep/k.txt", "k");
  write_all(d + "/src/one.txt", "1");
  write_all(d + "/src/nested/two.txt", "2");
  QDir().mkpath(d + "/src/empty");
  write_all(d + "/dest/one.txt", "old");
  // The script mixes capitals, indentation, both kinds of line end and a remark full of special
  // characters, all of which must be accepted. It also covers del on a folder, which removes the
  // files in it but not its subfolders, and xcopy, which overwrites old files and creates empty
  // folders.
  write_all(d + "/s.bat",
            "  @ECHO OFF\r\n"
            "timeout /t 0 /nobreak >nul\n"
            ":: anything goes in a remark & | > %PATH%\r\n"
            "\t\r\n"
            "if exist \"missing\" rd /s /q \"gone\"\r\n"
            "if exist \"gone\" rd /s /q \"gone\"\r\n"
            "del /q \"files_only\"\r\n"
            "xcopy /e /y /q \"src\\*\" \"dest\"\r\n"
            "del \"%~f0\"\r\n");
  const auto r = run_standin(d + "/s.bat");
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  wait_until_removed(d + "/s.bat");
  EXPECT_FALSE(QFile::exists(d + "/s.bat"));
  EXPECT_FALSE(QFile::exists(d + "/gone"));
  EXPECT_FALSE(QFile::exists(d + "/files_only/f.txt"));
  EXPECT_TRUE(QFile::exists(d + "/files_only/keep/k.txt"));
  EXPECT_EQ(read_all(d + "/dest/one.txt"), "1");
  EXPECT_EQ(read_all(d + "/dest/nested/two.txt"), "2");
  EXPECT_TRUE(QFileInfo(d + "/dest/empty").isDir());
}

// Links already in the folder never carry the stand-in's work outside it:
// xcopy replaces a link in its way instead of writing through it, start runs
// only a program file of the folder, and a script reached through a link is
// refused rather than run in the folder the link points into.
TEST(standin_runs, never_works_through_links_already_in_the_folder) {
  if (no_standin()) GTEST_SKIP() << standin_missing;
  QTemporaryDir dir, elsewhere;
  const QString d = dir.path();
  const QString out = elsewhere.path();
  write_all(out + "/keep.txt", "outside");
  QDir().mkpath(out + "/folder");
  // The program outside is a working one that would leave a mark, so a missing mark means that it
  // was not started, not that it could not run.
  write_all(out + "/program", ("#!/bin/sh\ntouch '" + out + "/started.mark'\n").toUtf8());
  QFile::setPermissions(out + "/program", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::link(out + "/folder", d + "/linked"));
  ASSERT_TRUE(QFile::link(out + "/keep.txt", d + "/linked_file"));
  ASSERT_TRUE(QFile::link(out + "/program", d + "/tridano.exe"));
  // The source has a folder and a file named like the two links. The first xcopy names a link as
  // its destination, and the second meets both links inside the destination.
  write_all(d + "/src/linked/new.txt", "new");
  write_all(d + "/src/linked_file", "replaced");
  write_all(d + "/s.bat",
            "xcopy /e /y /q \"src\\*\" \"linked\"\r\n"
            "xcopy /e /y /q \"src\\*\" \".\"\r\n"
            "start \"\" \"tridano.exe\"\r\n"
            "del \"%~f0\"\r\n");
  const auto r = run_standin(d + "/s.bat");
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  wait_until_removed(d + "/s.bat");
  ASSERT_FALSE(QFile::exists(d + "/s.bat"));
  // Nothing announces that a program did not start: a wrongly started one
  // would have left its mark within this time.
  QThread::msleep(200);
  EXPECT_EQ(read_all(out + "/keep.txt"), "outside");
  EXPECT_TRUE(QDir(out + "/folder").isEmpty());
  EXPECT_FALSE(QFile::exists(out + "/started.mark"));
  // A real folder has taken the link's place and holds the new file, while the folder it pointed
  // to stayed empty.
  EXPECT_FALSE(QFileInfo(d + "/linked").isSymLink());
  EXPECT_EQ(read_all(d + "/linked/new.txt"), "new");
  EXPECT_FALSE(QFileInfo(d + "/linked_file").isSymLink());
  EXPECT_EQ(read_all(d + "/linked_file"), "replaced");

  write_all(out + "/s.bat", "del /q \"keep.txt\"\r\n");
  ASSERT_TRUE(QFile::link(out + "/s.bat", d + "/linked.bat"));
  const auto linked = run_standin(d + "/linked.bat");
  ASSERT_TRUE(linked.finished);
  EXPECT_EQ(linked.exit_code, 2);
  EXPECT_EQ(read_all(out + "/keep.txt"), "outside");
}

}  // namespace
