#include "update/settings.h"

#include <QCoreApplication>
#include <QDir>

#ifdef _WIN32
#include <windows.h>
#endif

namespace update {

QString update_url() {
  return QStringLiteral("https://%1/downloads/kestavo/apps/version.json")
      .arg(QStringLiteral(TRIDANO_UPDATE_HOST));
}

QByteArray public_key() { return QByteArrayLiteral(TRIDANO_UPDATE_PUBLIC_KEY); }

QString manifest_address() {
  const QString from_env = qEnvironmentVariable("TRIDANO_UPDATE_URL");
  return from_env.isEmpty() ? update_url() : from_env;
}

QString extra_ca_file() { return qEnvironmentVariable("TRIDANO_UPDATE_CA_FILE"); }

QString installation_folder() { return QCoreApplication::applicationDirPath(); }

QString script_interpreter() {
#ifdef _WIN32
  // Taken from the system folder, not from COMSPEC or PATH, so no setting
  // of the environment decides what runs the installer.
  wchar_t buffer[MAX_PATH];
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return QString();
  return QDir(QString::fromWCharArray(buffer, int(n))).filePath(QStringLiteral("cmd.exe"));
#else
  return QDir(installation_folder()).filePath(QStringLiteral("tridano-cmd"));
#endif
}

}  // namespace update
