#pragma once
// For Windows test programs running under Wine: the Unix path of a file, so
// that a program of this machine (started by its Z: path, which Wine runs
// natively) can read what the Windows program wrote.

#ifdef _WIN32
#include <windows.h>

#include <QString>

namespace wine_host {

// The Unix path that Wine maps `path` to; empty outside Wine.
inline QString unix_path(const QString& path) {
  using to_unix_fn = char*(CDECL*)(const wchar_t*);
  const auto to_unix = reinterpret_cast<to_unix_fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!to_unix) return {};
  const std::wstring wide = path.toStdWString();
  char* unix_name = to_unix(wide.c_str());
  if (!unix_name) return {};
  const QString out = QString::fromUtf8(unix_name);
  HeapFree(GetProcessHeap(), 0, unix_name);
  return out;
}

}  // namespace wine_host
#endif
