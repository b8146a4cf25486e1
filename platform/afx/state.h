// The framework's own state: the application objects and their tasks, the per-task state of window
// procedure calls, and the maps from Windows handles to the objects that wrap them.
//
// Tasks run one at a time (each on its own host thread), so the handle maps are shared without locks; what
// belongs to one task (its application, the message being handled, the object being created) is kept per
// host thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "afxwin.h"

namespace afx::detail {

struct TaskState {
  CWinApp* app = nullptr;                  // the application object of this task
  HINSTANCE resourceOverride = nullptr;    // AfxSetResourceHandle
  const MSG* currentMessage = nullptr;     // the message of the innermost window procedure call
  CWnd* creating = nullptr;                // the object whose window CreateEx is making, until attached
  CWnd* inCreate = nullptr;                // the object inside CreateEx (its PostNcDestroy is held back)
  CDialog* creatingDialog = nullptr;       // the dialog object whose window is being made
};

TaskState& Task();

// ---- Application objects ----------------------------------------------------------------------------------

void RegisterApp(CWinApp* app);
void UnregisterApp(CWinApp* app);
// The application object for module hInstance that is free (bound to no task and no library): the one lying
// in that module, else the most recently constructed free one that lies in no module (made at run time).
// Null when there is none.
CWinApp* FindFreeApp(HINSTANCE hInstance);
enum class AppRole { Free, Task, Library };
void SetAppRole(CWinApp* app, AppRole role);
// The application object a library initialised for module hInstance; null when there is none.
CWinApp* FindLibraryApp(HINSTANCE hInstance);
// The modules searched for resources after the task's own: the libraries initialised with AfxInitLibrary
// (newest first), then the other modules that define an application object statically.
std::vector<HINSTANCE> ResourceModules();
// The most recently constructed application object (for code that runs outside any task).
CWinApp* NewestApp();

// ---- Handle maps ------------------------------------------------------------------------------------------

// Permanent objects, attached to their handle: one map for the whole session, since a window's messages are
// handled in the task that owns it. Temporary wrappers made by FromHandle belong to the task that asked for
// them (TempMap), so one task's idle time never releases a wrapper another task still holds.
template <class Handle, class Object>
class HandleMap {
public:
  Object* Permanent(Handle h) const
  {
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? nullptr : it->second;
  }
  void SetPermanent(Handle h, Object* object) { m_permanent[h] = object; }
  // Forgets whatever object the map holds for h (one left behind by a session that ended).
  void ForgetPermanent(Handle h) { m_permanent.erase(h); }
  void RemovePermanent(Handle h, const Object* object)
  {
    auto it = m_permanent.find(h);
    if (it != m_permanent.end() && it->second == object) {
      m_permanent.erase(it);
    }
  }

private:
  std::unordered_map<Handle, Object*> m_permanent;
};

// The temporary wrappers of one task. A wrapper is released without touching its handle.
template <class Handle, class Object>
class TempMap {
public:
  template <class Make>
  Object* Get(Handle h, Make make)
  {
    auto it = m_temporary.find(h);
    if (it != m_temporary.end()) {
      return it->second.get();
    }
    std::unique_ptr<Object> wrapper = make();
    Object* result = wrapper.get();
    m_temporary.emplace(h, std::move(wrapper));
    return result;
  }
  // Releases every wrapper; `release` clears the handle a wrapper holds before it is deleted.
  template <class Release>
  void DeleteAll(Release release)
  {
    auto temporary = std::move(m_temporary);
    m_temporary.clear();
    for (auto& [handle, object] : temporary) {
      release(*object);
    }
  }

private:
  std::unordered_map<Handle, std::unique_ptr<Object>> m_temporary;
};

HandleMap<HWND, CWnd>& Windows();
TempMap<HWND, CWnd>& TempWindows();
// The window procedures that subclassed windows had before AfxWndProc, kept apart from their objects so a
// window whose object was detached still gets its original processing.
std::unordered_map<HWND, WNDPROC>& SuperProcs();
HandleMap<HDC, CDC>& DeviceContexts();
TempMap<HDC, CDC>& TempDeviceContexts();
// GDI objects: one permanent map, temporary wrappers per wrapper class.
HandleMap<HGDIOBJ, CGdiObject>& GdiObjects();
TempMap<HGDIOBJ, CGdiObject>& TempGdiObjects();
TempMap<HGDIOBJ, CPen>& TempPens();
TempMap<HGDIOBJ, CBrush>& TempBrushes();
TempMap<HGDIOBJ, CFont>& TempFonts();
TempMap<HGDIOBJ, CBitmap>& TempBitmaps();

// ---- Handle conversions -----------------------------------------------------------------------------------

// Handles of different kinds are distinct pointer types over one numbering; these convert between them.
template <class To, class From>
To HandleCast(From h)
{
  return reinterpret_cast<To>(h);
}

// Whether a session runs: objects outliving their session (statics destroyed at exit) only forget their
// handles, which the session's end has dropped already.
bool SessionRunning();

// The instance used to register the framework's window classes: the task's application, else the
// platform's own module.
HINSTANCE ClassInstance();

}  // namespace afx::detail
