// The tests' helper for running a program (run_to_end.h): a start is made
// again only when Wine's line about a process it failed to set up came with
// it, at most twice, and each start made again is noted. A shell script
// plays the program and Wine's part in writing that line.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "run_to_end.h"
#include "test_names.h"

namespace {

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

struct start_case {
  const char* name;
  std::string said;  // what each of the first FAILS starts leaves in Wine's errors
  int fails;         // starts that end with status 1 before one ends with 0
  int starts;
  int status;
  int noted;
};

void PrintTo(const start_case& c, std::ostream* os) { *os << c.name; }

class run_to_end_starts : public ::testing::TestWithParam<start_case> {};

TEST_P(run_to_end_starts, again_only_after_wines_line) {
#ifdef _WIN32
  GTEST_SKIP() << "a shell script plays Wine's part; the helper runs the same code on Windows";
#endif
  const start_case& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString errors = dir.filePath("errors");
  const QString log = dir.filePath("restarts.log");
  // Wine's line from before the start is not this start's.
  write_file(errors, "earlier words of the test\n" + QByteArray::fromStdString(wine_line) + "\n");
  qputenv("TRIDANO_WINE_ERRORS", QFile::encodeName(errors));
  qputenv("TRIDANO_WINE_RESTARTS", QFile::encodeName(log));
  qputenv("TRIDANO_WINE_NOT_SET_UP", not_set_up);
  const QString script = dir.filePath("program");
  write_file(script,
             "#!/bin/sh\n"
             "n=$(($(cat starts 2>/dev/null || echo 0) + 1)); echo $n > starts\n"
             "if [ $n -le $1 ]; then printf '%s\\n' \"$2\" >> errors; exit 1; fi\n"
             "echo ran\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);

  const run_to_end::ended e = run_to_end::run(
      script, {QString::number(c.fails), QString::fromStdString(c.said)}, {.working_dir = dir.path()});
  qunsetenv("TRIDANO_WINE_ERRORS");
  qunsetenv("TRIDANO_WINE_RESTARTS");
  qunsetenv("TRIDANO_WINE_NOT_SET_UP");

  EXPECT_TRUE(e.finished);
  EXPECT_EQ(e.status, c.status);
  EXPECT_EQ(read_file(dir.filePath("starts")).trimmed().toInt(), c.starts);
  const QByteArray noted = read_file(log);
  EXPECT_EQ(noted.count('\n'), c.noted) << noted.toStdString();
  if (c.noted > 0) {
    EXPECT_TRUE(noted.startsWith("test: Wine failed to set up program " +
                                 QByteArray::number(c.fails)))
        << noted.toStdString();
  }
}

std::vector<start_case> start_cases() {
  return {
      {"once_then_it_runs", wine_line, 1, 2, 0, 1},
      {"with_no_thread_number", wine_line.substr(5), 1, 2, 0, 1},
      {"every_time_gives_up_after_the_third", wine_line, 5, 3, 1, 2},
      {"the_programs_own_failure", "the program's own error", 1, 1, 1, 0},
      {"another_wine_error", "err:virtual:virtual_alloc_first_teb wine: failed: c0000017", 1, 1, 1,
       0},
      {"the_line_inside_another", "see: " + wine_line, 1, 1, 1, 0},
  };
}

INSTANTIATE_TEST_SUITE_P(cases, run_to_end_starts, ::testing::ValuesIn(start_cases()),
                         test_names::by_name{});

}  // namespace
