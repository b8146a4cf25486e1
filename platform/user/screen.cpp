// Read-back of the screen for tests and scripted runs: the windows, their controls and texts, the focus, the
// message box, and snapshots of the screen or of one window.
#include <strings.h>

#include "plat/display.h"
#include "plat/screen.h"
#include "user_controls.h"
#include "user_state.h"
#include "user_window.h"

namespace plat::screen {

using namespace user;

namespace {

// Texts match after StripMnemonic on both, ignoring case; the size check comes first, so comparing
// x.size() characters covers the whole of each string.
bool SameText(std::string_view a, std::string_view b)
{
  const std::string x = StripMnemonic(a), y = StripMnemonic(b);
  return x.size() == y.size() && strncasecmp(x.c_str(), y.c_str(), x.size()) == 0;
}

// A copy of the control's state at the moment of the call; enabled is just the absence of
// WS_DISABLED, and focused compares with the session focus.
ControlInfo Info(Window* c)
{
  ControlInfo i;
  i.hwnd = H(c);
  i.id = c->id;
  i.className = c->cls->name;
  i.text = c->text;
  i.style = c->style;
  i.visible = Visible(c);
  i.enabled = !(c->style & WS_DISABLED);
  i.focused = S().focus == c;
  i.rect = ScreenRect(c);
  i.rows = ListBoxRows(c);
  i.selection = ListBoxSelection(c);
  return i;
}

WindowInfo Info(Window* t, bool withControls)
{
  WindowInfo i;
  i.hwnd = H(t);
  i.caption = t->text;
  i.className = t->cls->name;
  i.visible = Visible(t);
  i.iconic = (t->style & WS_MINIMIZE) != 0;
  i.active = t->frameActive;   // as drawn: its caption shows it active
  i.enabled = !(t->style & WS_DISABLED);
  i.dialog = IsDialog(t);
  i.messageBox = IsMessageBox(t);
  i.rect = ScreenRect(t);
  // Only direct children are listed; controls nested deeper do not appear.
  if (withControls)
    for (Window* c : t->children) i.controls.push_back(Info(c));
  return i;
}

}  // namespace

std::vector<WindowInfo> TopLevelWindows()
{
  std::vector<WindowInfo> out;
  for (Window* t : S().desktop->children) out.push_back(Info(t, true));
  return out;
}

// The caption must match exactly and case matters, unlike control names. A visible window wins
// over a hidden one: with a hidden "Notepad" before a visible "Notepad", the visible one is
// returned. A hidden match is returned only when no visible one exists.
std::optional<WindowInfo> FindWindow(std::string_view caption)
{
  Window* hidden = nullptr;
  for (Window* t : S().desktop->children) {
    if (t->text != caption) continue;
    if (Visible(t)) return Info(t, true);
    if (!hidden) hidden = t;
  }
  if (hidden) return Info(hidden, true);
  return std::nullopt;
}

HWND FindControl(HWND window, std::string_view name)
{
  Window* w = W(window);
  if (!w) return nullptr;
  // "#12" finds the child whose id is 12; a lone "#" is matched as text. The id is cast to WORD,
  // so "#65535" finds id 0xFFFF, and a non-number after '#' parses as 0.
  if (name.size() > 1 && name[0] == '#') {
    const long id = std::strtol(std::string(name.substr(1)).c_str(), nullptr, 10);
    for (Window* c : w->children)
      if (c->id == static_cast<WORD>(id)) return H(c);
    return nullptr;
  }
  for (Window* c : w->children)
    if (SameText(c->text, name)) return H(c);
  return nullptr;
}

std::optional<ControlInfo> Control(HWND control)
{
  Window* c = W(control);
  if (!c) return std::nullopt;
  return Info(c);
}

std::optional<ControlInfo> Focused()
{
  Window* f = S().focus;
  if (!f) return std::nullopt;
  return Info(f);
}

std::optional<MessageBoxInfo> CurrentMessageBox()
{
  // Only the first visible message box in desktop order is reported.
  for (Window* t : S().desktop->children) {
    if (!Visible(t) || !IsMessageBox(t)) continue;
    MessageBoxInfo m;
    m.hwnd = H(t);
    m.caption = t->text;
    for (Window* c : t->children) {
      // If several children have id 0xFFFF, the last one sets the text; buttons keep child order.
      if (c->id == 0xFFFF) m.text = c->text;
      if (lstrcmpi(c->cls->name.c_str(), "BUTTON") == 0) m.buttons.push_back(StripMnemonic(c->text));
    }
    return m;
  }
  return std::nullopt;
}

// Fail in playback appends this dump to every error. It writes one line per top-level window and
// an indented line per control, with rows and selection only for controls that have rows.
std::string Describe()
{
  std::ostringstream out;
  for (const auto& t : TopLevelWindows()) {
    out << "window \"" << t.caption << "\" class " << t.className << (t.visible ? "" : " hidden")
        << (t.iconic ? " iconic" : "") << (t.active ? " active" : "") << (t.enabled ? "" : " disabled") << "\n";
    for (const auto& c : t.controls) {
      out << "  #" << c.id << " " << c.className << " \"" << c.text << "\"" << (c.visible ? "" : " hidden")
          << (c.enabled ? "" : " disabled") << (c.focused ? " focused" : "");
      if (!c.rows.empty()) out << " rows " << c.rows.size() << " selection " << c.selection;
      out << "\n";
    }
  }
  return out.str();
}

display::Image Snapshot(HWND window)
{
  // A null or unknown handle gives the whole screen.
  if (Window* w = W(window)) return display::Snapshot(ScreenRect(w));
  return display::Snapshot();
}

bool SavePng(const std::filesystem::path& file, HWND window)
{
  if (Window* w = W(window)) return display::SavePng(file, ScreenRect(w));
  return display::SavePng(file);
}

}  // namespace plat::screen
