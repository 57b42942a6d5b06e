// The tests' helper for running a program (run_to_end.h): a start is made
// again only when it failed at once and Wine's line about a process it failed
// to set up came with it, at most twice, and each start made again is noted.
// A script (sh, or cmd.exe on Windows) plays the program and Wine's part in
// writing that line.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "run_to_end.h"
#include "test_names.h"

namespace {

using namespace std::chrono_literals;

const QByteArray not_set_up =
    "^([0-9a-f]+:)*err:virtual:virtual_alloc_first_teb wine: failed to map the shared user "
    "data: c0000018$";
const std::string wine_line =
    "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018";

void write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray read_file(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an environment variable for the life of the object, then puts back
// what was there.
class scoped_variable {
 public:
  scoped_variable(const char* name, const QByteArray& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
    qputenv(name, value);
  }
  ~scoped_variable() {
    if (before_)
      qputenv(name_, *before_);
    else
      qunsetenv(name_);
  }
  scoped_variable(const scoped_variable&) = delete;
  scoped_variable& operator=(const scoped_variable&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> before_;
};

struct start_case {
  const char* name;
  std::string said;  // what a failing start leaves in Wine's errors
  bool always;       // every start fails; else only the first
  int starts;
  int status;
  int noted;
  int failed_status = 1;                        // how a failing start ends
  std::chrono::milliseconds wine_setup = 2min;  // a start within this failed at once
};

void PrintTo(const start_case& c, std::ostream* os) { *os << c.name; }

// The program: it notes each start in "starts"; a failing start writes
// `said` to "errors" and ends with `failed_status`, the others print "ran".
struct program {
  QString path;
  QStringList args;
};
program write_program(const QString& dir, const start_case& c) {
  const QByteArray said = QByteArray::fromStdString(c.said);
  const QByteArray failed_status = QByteArray::number(c.failed_status);
#ifdef _WIN32
  write_file(dir + "/program.bat", "@echo off\r\necho x>>starts\r\n" +
                                       QByteArray(c.always ? "" : "if exist first goto ran\r\n") +
                                       "echo x>first\r\necho " + said + ">>errors\r\nexit " +
                                       failed_status + "\r\n" + ":ran\r\necho ran\r\n");
  return {QDir(qEnvironmentVariable("SystemRoot")).filePath(QStringLiteral("System32/cmd.exe")),
          {QStringLiteral("/c"), QStringLiteral("program.bat")}};
#else
  write_file(dir + "/program",
             "#!/bin/sh\necho x >> starts\n" +
                 QByteArray(c.always ? "" : "if [ -e first ]; then echo ran; exit 0; fi\n") +
                 "touch first\nprintf '%s\\n' '" + said + "' >> errors\nexit " + failed_status +
                 "\n");
  QFile::setPermissions(dir + "/program", QFile::ReadOwner | QFile::ExeOwner);
  return {dir + "/program", {}};
#endif
}

class run_to_end_starts : public ::testing::TestWithParam<start_case> {};

TEST_P(run_to_end_starts, again_only_after_wines_line) {
  const start_case& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString errors = dir.filePath("errors");
  const QString log = dir.filePath("restarts.log");
  // Wine's line from before the start is not this start's.
  write_file(errors, "earlier words of the test\n" + QByteArray::fromStdString(wine_line) + "\n");
  const scoped_variable errors_file("TRIDANO_WINE_ERRORS", errors.toUtf8());
  const scoped_variable restarts_log("TRIDANO_WINE_RESTARTS", log.toUtf8());
  const scoped_variable rule("TRIDANO_WINE_NOT_SET_UP", not_set_up);
  const program p = write_program(dir.path(), c);

  const run_to_end::ended e =
      run_to_end::run(p.path, p.args, {.working_dir = dir.path(), .wine_setup = c.wine_setup});
  EXPECT_TRUE(e.finished);
  EXPECT_EQ(e.status, c.status);
  if (c.status == 0 && c.starts > 1) {
    EXPECT_EQ(e.out.trimmed(), "ran");
  }
  EXPECT_EQ(read_file(dir.filePath("starts")).count('\n'), c.starts);
  const QByteArray noted = read_file(log);
  EXPECT_EQ(noted.count('\n'), c.noted) << noted.toStdString();
  if (c.noted > 0) {
    EXPECT_TRUE(noted.startsWith("test: Wine failed to set up ")) << noted.toStdString();
    EXPECT_TRUE(noted.contains("(status 1 after ")) << noted.toStdString();
    EXPECT_TRUE(noted.contains(" ms); started it again\n")) << noted.toStdString();
  }
}

std::vector<start_case> start_cases() {
  return {
      {"once_then_it_runs", wine_line, false, 2, 0, 1},
      {"with_no_thread_number", wine_line.substr(5), false, 2, 0, 1},
      {"every_time_gives_up_after_the_third", wine_line, true, 3, 1, 2},
      {"the_programs_own_failure", "the program failed", false, 1, 1, 0},
      {"another_wine_error", "err:virtual:virtual_alloc_first_teb wine: failed: c0000017", false, 1,
       1, 0},
      {"the_line_inside_another", "see: " + wine_line, false, 1, 1, 0},
      // Wine's line from a process that the program started, which the
      // program got over: a success is never started again.
      {"a_success_with_the_line", wine_line, false, 1, 0, 0, 0},
      // Wine ends a process it failed to set up with status 1 only.
      {"another_status_with_the_line", wine_line, false, 1, 3, 0, 3},
      // A start that took longer than Wine takes to fail has run.
      {"ended_later_than_wines_failure", wine_line, false, 1, 1, 0, 1, 0ms},
  };
}

INSTANTIATE_TEST_SUITE_P(cases, run_to_end_starts, ::testing::ValuesIn(start_cases()),
                         test_names::by_name{});

}  // namespace
