#pragma once
// Runs a program of the build to its end for a test. Under Wine a start that
// Wine failed to set up (its process ended before any of the program ran) is
// made again, and only such a one: the build's wine-run names the file that
// Wine writes its words about this test program's children to, the line
// that tells such a start, and the log of starts made again, which the
// Windows suite prints at its end. Elsewhere, or without wine-run, every
// start is the only one.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <functional>

namespace run_to_end {

using namespace std::chrono_literals;

struct options {
  QString working_dir = {};
  QByteArray input = {};                        // written to standard input, which is then closed
  std::function<void(QProcess&)> prepare = {};  // called on each new QProcess before its start
  std::chrono::milliseconds limit = 60s;
  // A program that Wine failed to set up, should its start not fail, ends
  // before it has even reached Wine's server, within tens of milliseconds,
  // as wine-run reckons: one that ended later has run, whatever Wine said.
  std::chrono::milliseconds wine_setup = 100ms;
};

struct ended {
  bool finished = false;  // started and ended within the limit
  int status = -1;        // the exit code; -1 when it crashed or did not end
  QByteArray out;
  QByteArray err;
};

// Whether `text` holds a whole line that `pattern` matches.
inline bool has_line(const QByteArray& text, const QRegularExpression& pattern) {
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
    if (pattern.match(QString::fromUtf8(bare)).hasMatch()) return true;
  }
  return false;
}

// Wine's words since `from` in the file that wine-run named; empty without it.
inline QByteArray wine_errors_since(qint64 from) {
  QFile f(qEnvironmentVariable("TRIDANO_WINE_ERRORS"));
  if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  if (!f.seek(from)) return {};
  return f.readAll();
}

inline qint64 wine_errors_size() {
  const QString name = qEnvironmentVariable("TRIDANO_WINE_ERRORS");
  return name.isEmpty() ? 0 : QFile(name).size();
}

// The program's name and arguments, as a note names them.
inline QString named(const QString& program, const QStringList& args) {
  const QString name = program.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  return args.isEmpty() ? name : name + u' ' + args.join(u' ');
}

// Notes a start made again on standard error and in wine-run's log.
inline void note_started_again(const QString& program, const QStringList& args,
                               const QString& how) {
  const QByteArray line = QStringLiteral("test: Wine failed to set up %1 (%2); started it again\n")
                              .arg(named(program, args), how)
                              .toUtf8();
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  QFile log(qEnvironmentVariable("TRIDANO_WINE_RESTARTS"));
  if (!log.fileName().isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Append))
    log.write(line);
}

// Starts `program` with `args` and waits for it to end, at most
// `o.limit`; under Wine up to two more times when Wine failed to set it up:
// Wine's line came since it was started, and its start failed (nothing of it
// ran) or it ended with Wine's status 1 within `o.wine_setup`. A program that
// succeeded is never started again; Wine's line with any other ending is
// said on standard error, and the ending is the program's own.
inline ended run(const QString& program, const QStringList& args, const options& o = {}) {
  const QString pattern = qEnvironmentVariable("TRIDANO_WINE_NOT_SET_UP");
  const QRegularExpression not_set_up(pattern);
  for (int attempt = 1;; ++attempt) {
    const qint64 before = wine_errors_size();
    const auto start = std::chrono::steady_clock::now();
    QProcess p;
    if (!o.working_dir.isEmpty()) p.setWorkingDirectory(o.working_dir);
    if (o.prepare) o.prepare(p);
    p.start(program, args);
    const bool started = p.waitForStarted(int(o.limit.count()));
    if (started) {
      p.write(o.input);
      p.closeWriteChannel();
    }
    ended e;
    e.finished = started && p.waitForFinished(int(o.limit.count()));
    if (e.finished && p.exitStatus() == QProcess::NormalExit) e.status = p.exitCode();
    e.out = p.readAllStandardOutput();
    e.err = p.readAllStandardError();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (pattern.isEmpty() || !has_line(wine_errors_since(before), not_set_up)) return e;
    const QString how =
        started
            ? QStringLiteral("status %1 after %2 ms").arg(e.status).arg(took.count())
            : QStringLiteral("not started after %1 ms: %2").arg(took.count()).arg(p.errorString());
    const bool failed_at_once = !started || (e.finished && e.status == 1 && took < o.wine_setup);
    if (!failed_at_once || attempt == 3) {
      const QByteArray line =
          QStringLiteral("test: Wine's line came with %1 (%2), not started again\n")
              .arg(named(program, args), how)
              .toUtf8();
      std::fputs(line.constData(), stderr);
      std::fflush(stderr);
      return e;
    }
    note_started_again(program, args, how);
  }
}

}  // namespace run_to_end
