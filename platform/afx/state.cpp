// The framework's state: application registry, per-task state and handle maps.
#include "state.h"

#include <algorithm>
#include <mutex>

#include "plat/module.h"
#include "plat/session.h"

namespace afx::detail {

// Each host thread gets its own TaskState, built on first call with every pointer null, so one
// task's application, current message and creation markers never leak into another's.
TaskState& Task()
{
  thread_local TaskState state;
  return state;
}

namespace {

// Pairs an application object with its role; RegisterApp always starts it as Free, and only
// SetAppRole changes it.
struct AppRecord {
  CWinApp* app;
  AppRole role;
};

struct AppRegistry {
  std::mutex mutex;
  // Every function below holds the mutex for its whole scan or update.
  std::vector<AppRecord> apps;   // in order of construction
};

// A function-local static is built on first use, so RegisterApp works even from constructors of
// statically defined application objects, whatever their initialisation order.
AppRegistry& Apps()
{
  static AppRegistry registry;
  return registry;
}

}  // namespace

void RegisterApp(CWinApp* app)
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  r.apps.push_back({app, AppRole::Free});
}

void UnregisterApp(CWinApp* app)
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  // Removes every record for app; an object that is not registered leaves the list unchanged.
  std::erase_if(r.apps, [app](const AppRecord& record) { return record.app == app; });
}

CWinApp* FindFreeApp(HINSTANCE hInstance)
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  CWinApp* newestUnplaced = nullptr;
  // Scans newest first. A match in hInstance's own module returns at once, even past newer
  // unplaced ones: with [A in module M, B in none], hInstance M yields A and any other module
  // yields B.
  for (auto it = r.apps.rbegin(); it != r.apps.rend(); ++it) {
    if (it->role != AppRole::Free) {
      continue;
    }
    // A statically constructed application object lies in the module that defines it, and belongs to
    // that module only; an object made at run time lies in no module and may serve any.
    HINSTANCE home = plat::ModuleFromAddress(it->app);
    if (home != nullptr && home == hInstance) {
      return it->app;
    }
    if (home == nullptr && newestUnplaced == nullptr) {
      newestUnplaced = it->app;
    }
  }
  return newestUnplaced;
}

void SetAppRole(CWinApp* app, AppRole role)
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  // Updates every record of app; an unregistered object is ignored.
  for (AppRecord& record : r.apps) {
    if (record.app == app) {
      record.role = role;
    }
  }
}

CWinApp* FindLibraryApp(HINSTANCE hInstance)
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  // Oldest first: the earliest library record for the module wins.
  for (const AppRecord& record : r.apps) {
    if (record.role == AppRole::Library && record.app->m_hInstance == hInstance) {
      return record.app;
    }
  }
  return nullptr;
}

std::vector<HINSTANCE> ResourceModules()
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  std::vector<HINSTANCE> result;
  // Skips null and duplicates while keeping first-seen order, so a module both initialised as a
  // library and defining an object statically appears once, at its library position.
  auto add = [&result](HINSTANCE module) {
    if (module != nullptr && std::find(result.begin(), result.end(), module) == result.end()) {
      result.push_back(module);
    }
  };
  for (auto it = r.apps.rbegin(); it != r.apps.rend(); ++it) {
    if (it->role == AppRole::Library) {
      add(it->app->m_hInstance);
    }
  }
  // A module that defines an application object statically holds resources of its own, whether or not
  // it has been initialised yet.
  for (auto it = r.apps.rbegin(); it != r.apps.rend(); ++it) {
    if (it->role != AppRole::Library) {
      // An object made at run time lies in no module; add drops the resulting null.
      add(plat::ModuleFromAddress(it->app));
    }
  }
  return result;
}

CWinApp* NewestApp()
{
  AppRegistry& r = Apps();
  std::lock_guard lock(r.mutex);
  // The last record is the most recently constructed object still registered.
  return r.apps.empty() ? nullptr : r.apps.back().app;
}

HandleMap<HWND, CWnd>& Windows()
{
  // One map for every thread, used without locking.
  static HandleMap<HWND, CWnd> map;
  return map;
}

TempMap<HWND, CWnd>& TempWindows()
{
  // Temporary maps are per thread, so each task releases only its own wrappers.
  thread_local TempMap<HWND, CWnd> map;
  return map;
}

std::unordered_map<HWND, WNDPROC>& SuperProcs()
{
  static std::unordered_map<HWND, WNDPROC> procs;
  return procs;
}

HandleMap<HDC, CDC>& DeviceContexts()
{
  static HandleMap<HDC, CDC> map;
  return map;
}

TempMap<HDC, CDC>& TempDeviceContexts()
{
  thread_local TempMap<HDC, CDC> map;
  return map;
}

HandleMap<HGDIOBJ, CGdiObject>& GdiObjects()
{
  static HandleMap<HGDIOBJ, CGdiObject> map;
  return map;
}

TempMap<HGDIOBJ, CGdiObject>& TempGdiObjects()
{
  thread_local TempMap<HGDIOBJ, CGdiObject> map;
  return map;
}

TempMap<HGDIOBJ, CPen>& TempPens()
{
  thread_local TempMap<HGDIOBJ, CPen> map;
  return map;
}

TempMap<HGDIOBJ, CBrush>& TempBrushes()
{
  thread_local TempMap<HGDIOBJ, CBrush> map;
  return map;
}

TempMap<HGDIOBJ, CFont>& TempFonts()
{
  thread_local TempMap<HGDIOBJ, CFont> map;
  return map;
}

TempMap<HGDIOBJ, CBitmap>& TempBitmaps()
{
  thread_local TempMap<HGDIOBJ, CBitmap> map;
  return map;
}

bool SessionRunning() { return plat::CurrentSession() != nullptr; }

HINSTANCE ClassInstance()
{
  // The task's application counts only once its instance has been set.
  if (CWinApp* app = Task().app; app != nullptr && app->m_hInstance != nullptr) {
    return app->m_hInstance;
  }
  return plat::ThisModule();
}

}  // namespace afx::detail
