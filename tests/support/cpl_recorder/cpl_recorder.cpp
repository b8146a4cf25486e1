// A Control Panel library for the Control Panel tests: it records every message its CPLAPPLET receives, so the
// tests see what Control Panel sends and in which order. It offers three applets: two with names and
// information texts (string table 1 to 4), and a third without a name, which Control Panel cannot list. Each
// applet's lData is 100 plus its number. Loaded from a file whose name begins with "REFUSE", it refuses
// CPL_INIT.
#include <cctype>
#include <string>

#include "windows.h"

namespace {

std::string g_log;
bool g_refuse = false;

void Record(const std::string& entry)
{
  if (!g_log.empty()) g_log += ' ';
  g_log += entry;
}

constexpr LONG kApplets = 3;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int LibMain(HINSTANCE instance, WORD, WORD, LPSTR)
{
  char path[256] = {};
  GetModuleFileName(instance, path, sizeof path);
  std::string name = path;
  name = name.substr(name.find_last_of('\\') + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  g_refuse = name.starts_with("REFUSE");
  return 1;
}

__attribute__((visibility("default"))) const char* CplRecorderLog() { return g_log.c_str(); }

__attribute__((visibility("default"))) LONG CPLAPPLET(HWND, UINT message, LPARAM value1, LPARAM value2)
{
  const std::string applet = std::to_string(value1);
  switch (message) {
  case CPL_INIT:
    Record("init");
    return g_refuse ? 0 : 1;
  case CPL_GETCOUNT:
    Record("count");
    return kApplets;
  case CPL_INQUIRE: {
    Record("inquire " + applet);
    auto* info = reinterpret_cast<CPLINFO*>(value2);
    const auto number = static_cast<int16_t>(value1);
    info->idIcon = 0;
    info->idName = number < 2 ? static_cast<int16_t>(1 + number) : int16_t{0};
    info->idInfo = number < 2 ? static_cast<int16_t>(3 + number) : int16_t{0};
    info->lData = 100 + number;
    return 0;
  }
  case CPL_SELECT: Record("select " + applet + " " + std::to_string(value2)); return 0;
  case CPL_DBLCLK: Record("dblclk " + applet + " " + std::to_string(value2)); return 1;
  case CPL_STOP: Record("stop " + applet + " " + std::to_string(value2)); return 0;
  case CPL_EXIT: Record("exit"); return 0;
  default: Record("message " + std::to_string(message)); return 0;
  }
}

}  // extern "C"
