#pragma once
// The text of a PDF as this machine's pdftotext (poppler-utils) reads it, on
// Linux and under Wine alike. The program that includes this is built with
// TRIDANO_PDFTOTEXT, TRIDANO_SHELL, TRIDANO_HOST_ROOT and
// TRIDANO_TEST_BINARY_DIR (tests/CMakeLists.txt).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>

// The text of `pdf`, read with pdftotext's `options` (such as "-raw" for the
// order in which the page draws its text); each page ends in a form feed.
// Empty when it cannot be read. Under Wine the program is this machine's own,
// which Wine hands none of the test's pipes and does not wait for: it reads
// and writes files in the build folder, named as this machine names them, and
// the text appears under its name once it is whole.
inline QString pdf_text(const QByteArray& pdf, const QStringList& options = {}) {
  QTemporaryDir dir(QStringLiteral(TRIDANO_TEST_BINARY_DIR "/pdf-text-XXXXXX"));
  const QString pdf_path = dir.filePath(QStringLiteral("report.pdf"));
  const QString text_path = dir.filePath(QStringLiteral("report.txt"));
  QFile file(pdf_path);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
    return {};
  file.close();
  const auto on_host = [](const QString& path) {
    return path.mid(QStringLiteral(TRIDANO_HOST_ROOT).size());
  };
  QProcess p;
  p.start(QStringLiteral(TRIDANO_SHELL),
          QStringList{QStringLiteral("-c"),
                      QStringLiteral(R"(pdf="$1" text="$2"; shift 2;)"
                                     R"( "$0" -enc UTF-8 "$@" "$pdf" "$text.part" &&)"
                                     R"( mv "$text.part" "$text")"),
                      QStringLiteral(TRIDANO_PDFTOTEXT), on_host(pdf_path), on_host(text_path)} +
              options);
  // Under Wine the shell has ended, as far as the test can tell, by the time
  // it is waited for.
  p.waitForFinished(60000);
  if (p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit ||
      p.exitCode() != 0)
    return {};
  // Only a guard for a program that never ends: the text stays empty.
  const QDeadlineTimer guard(std::chrono::minutes(1));
  while (!QFileInfo::exists(text_path) && !guard.hasExpired()) QThread::msleep(10);
  QFile text(text_path);
  return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
}

// The pages of `text` from pdf_text(), one string each.
inline QStringList pdf_pages(const QString& text) {
  QStringList pages = text.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}
