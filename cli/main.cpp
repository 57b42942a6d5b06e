// tridano-cli: the program's headless face, built on the same code as the window.

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <vector>

#include "cli/run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  // QCoreApplication takes the arguments it knows out of argv
  // ("-qmljsdebugger=..."), which may be the values of our options: the
  // arguments are read from the list as it was given.
  std::vector<char*> given(argv, argv + argc);
  QCoreApplication app(argc, argv);
  const QStringList args = cli::command_arguments(static_cast<int>(given.size()), given.data());
#ifdef _WIN32
  // Bytes pass unchanged (a PDF on standard output, a project on standard
  // input); the text streams below put the line endings in themselves.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  QFile in, data_out, text_out, text_err;
  // Standard input by its descriptor: on Windows, Qt fails a read from a
  // stream handle that is past the pipe's end rather than reporting the end.
  in.open(fileno(stdin), QIODevice::ReadOnly);
  data_out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
  text_out.open(stdout, QIODevice::WriteOnly | QIODevice::Text);
  text_err.open(stderr, QIODevice::WriteOnly | QIODevice::Text);
  QTextStream out(&text_out);
  QTextStream err(&text_err);
  int status = cli::run(args, cli::streams{out, err, in, data_out});
  out.flush();
  // What could not be written is lost: that is no success (a full disk, a
  // closed pipe at the other end).
  if (out.status() != QTextStream::Ok && status == 0) {
    err << "tridano-cli: cannot write the output: " << text_out.errorString() << "\n";
    status = 1;
  }
  err.flush();
  return status;
}
