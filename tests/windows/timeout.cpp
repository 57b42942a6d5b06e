// A stand-in for Windows' timeout.exe, which Wine lacks: the update test
// puts it into its Wine prefix's system folder so that update.bat's
// "timeout /t 2 /nobreak > nul" waits as it does on Windows. It takes only
// "/t SECONDS" (and accepts "/nobreak"); a key press never cuts it short.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  long seconds = -1;
  for (int i = 1; i < argc; ++i) {
    if ((_wcsicmp(argv[i], L"/t") == 0 || _wcsicmp(argv[i], L"-t") == 0) && i + 1 < argc)
      seconds = std::wcstol(argv[++i], nullptr, 10);
  }
  if (seconds < 0) return 1;
  Sleep(DWORD(seconds) * 1000);
  return 0;
}
