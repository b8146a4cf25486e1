// Playback of scripted input into the system queue while the programs wait: scripts, their verbs, and the
// steps they become. What is on the screen is read back in screen.cpp.
#include "plat/playback.h"

#include <cstring>
#include <chrono>
#include <deque>
#include <optional>
#include <fstream>
#include <sstream>
#include <thread>
#include <strings.h>

#include "plat/display.h"
#include "plat/input.h"
#include "plat/screen.h"
#include "plat/session.h"
#include "user_controls.h"
#include "user_menu.h"
#include "user_state.h"
#include "user_window.h"

namespace plat {

using namespace user;

namespace {

enum class StepResult { Queued, Continue, Pending };

struct Step {
  std::string where;
  std::function<StepResult()> run;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
  throw PlaybackError(where + ": " + what + "\n" + screen::Describe());
}

struct KeyName {
  const char* name;
  int vk;
};

constexpr KeyName kKeys[] = {
    {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"TAB", VK_TAB},     {"ESC", VK_ESCAPE},   {"ESCAPE", VK_ESCAPE},
    {"SPACE", VK_SPACE},  {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK}, {"UP", VK_UP},     {"DOWN", VK_DOWN},
    {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},   {"END", VK_END},      {"PGUP", VK_PRIOR},
    {"PRIOR", VK_PRIOR},  {"PGDN", VK_NEXT},     {"NEXT", VK_NEXT},   {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE},
    {"DEL", VK_DELETE},   {"SHIFT", VK_SHIFT},   {"CTRL", VK_CONTROL}, {"CONTROL", VK_CONTROL}, {"ALT", VK_MENU},
    {"MENU", VK_MENU},    {"F1", VK_F1},         {"F2", VK_F2},       {"F3", VK_F3},        {"F4", VK_F4},
    {"F5", VK_F5},        {"F6", VK_F6},         {"F7", VK_F7},       {"F8", VK_F8},        {"F9", VK_F9},
    {"F10", VK_F10},      {"F11", VK_F11},       {"F12", VK_F12},
};

int KeyOf(std::string_view name)
{
  for (const auto& k : kKeys)
    if (name.size() == std::strlen(k.name) && strncasecmp(name.data(), k.name, name.size()) == 0) return k.vk;
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c >= 'a' && c <= 'z') return c - 32;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    const long v = std::strtol(std::string(name.substr(2)).c_str(), nullptr, 16);
    if (v > 0 && v < 256) return static_cast<int>(v);
  }
  return 0;
}

// The key and shift state that type a character on a US keyboard.
bool KeyForChar(char ch, int& vk, bool& shift)
{
  const auto c = static_cast<unsigned char>(ch);
  shift = false;
  if (c >= 'a' && c <= 'z') { vk = c - 32; return true; }
  if (c >= 'A' && c <= 'Z') { vk = c; shift = true; return true; }
  if (c >= '0' && c <= '9') { vk = c; return true; }
  static constexpr struct { char c; int vk; bool shift; } kMap[] = {
      {' ', VK_SPACE, false}, {'\t', VK_TAB, false}, {'\n', VK_RETURN, false}, {')', '0', true}, {'!', '1', true},
      {'@', '2', true}, {'#', '3', true}, {'$', '4', true}, {'%', '5', true}, {'^', '6', true}, {'&', '7', true},
      {'*', '8', true}, {'(', '9', true}, {';', 0xBA, false}, {':', 0xBA, true}, {'=', 0xBB, false}, {'+', 0xBB, true},
      {',', 0xBC, false}, {'<', 0xBC, true}, {'-', 0xBD, false}, {'_', 0xBD, true}, {'.', 0xBE, false},
      {'>', 0xBE, true}, {'/', 0xBF, false}, {'?', 0xBF, true}, {'`', 0xC0, false}, {'~', 0xC0, true},
      {'[', 0xDB, false}, {'{', 0xDB, true}, {'\\', 0xDC, false}, {'|', 0xDC, true}, {']', 0xDD, false},
      {'}', 0xDD, true}, {'\'', 0xDE, false}, {'"', 0xDE, true},
  };
  for (const auto& m : kMap)
    if (m.c == ch) {
      vk = m.vk;
      shift = m.shift;
      return true;
    }
  return false;
}

void PressCombo(const std::string& where, std::string_view combo)
{
  std::vector<int> mods;
  while (true) {
    const auto plus = combo.find('+');
    if (plus == std::string_view::npos || plus + 1 >= combo.size()) break;
    const std::string_view mod = combo.substr(0, plus);
    const int vk = KeyOf(mod);
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) Fail(where, "unknown modifier \"" + std::string(mod) + "\"");
    mods.push_back(vk);
    combo = combo.substr(plus + 1);
  }
  const int vk = KeyOf(combo);
  if (!vk) Fail(where, "unknown key \"" + std::string(combo) + "\"");
  for (int m : mods) PostKeyEvent(m, true);
  PostKeyEvent(vk, true);
  PostKeyEvent(vk, false);
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) PostKeyEvent(*it, false);
}

// Splits a line into words; "quoted text" is one word (\" and \\ inside quotes).
std::vector<std::string> Words(std::string_view line, const std::string& where)
{
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          w.push_back(line[i + 1]);
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w.push_back(line[i++]);
      }
      if (!closed) Fail(where, "unterminated quote");
      w.insert(w.begin(), '\x01');   // marks a quoted word
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w.push_back(line[i++]);
    }
    out.push_back(w);
  }
  return out;
}

std::string Unquote(const std::string& w) { return (!w.empty() && w[0] == '\x01') ? w.substr(1) : w; }

Window* TopByCaption(const std::string& where, const std::string& caption)
{
  auto info = screen::FindWindow(caption);
  if (!info || !info->visible) Fail(where, "no visible window \"" + caption + "\"");
  return W(info->hwnd);
}

Window* ControlIn(const std::string& where, Window* top, const std::string& name)
{
  Window* c = W(screen::FindControl(H(top), name));
  if (!c) Fail(where, "no control " + name + " in \"" + top->text + "\"");
  return c;
}

POINT Center(const RECT& r)
{
  return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

void Click(POINT p, bool twice)
{
  S().lastClickWindow = 0;   // a click of its own is never the second half of a double click
  PostMouseMove(p.x, p.y);
  PostMouseButton(p.x, p.y, true);
  PostMouseButton(p.x, p.y, false);
  if (twice) {
    PostMouseButton(p.x, p.y, true);
    PostMouseButton(p.x, p.y, false);
  }
}

// The point of a control, or of a row of a list box, to click on.
POINT TargetPoint(const std::string& where, Window* c, std::optional<int> row)
{
  if (!row) return Center(ScreenRect(c));
  RECT r{};
  if (SendMessage(H(c), LB_GETITEMRECT, static_cast<WPARAM>(*row), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    Fail(where, "no row " + std::to_string(*row));
  RECT client{};
  GetClientRect(H(c), &client);
  if (r.top < 0 || r.bottom > client.bottom) {
    // Scroll the row into view as a person would with the scroll bar.
    SendMessage(H(c), LB_SETTOPINDEX, static_cast<WPARAM>(*row), 0);
    SendMessage(H(c), LB_GETITEMRECT, static_cast<WPARAM>(*row), reinterpret_cast<LPARAM>(&r));
  }
  POINT p = Center(r);
  ClientToScreen(H(c), &p);
  return p;
}

// One line of a script as its verb's parser sees it.
struct ScriptLine {
  std::string_view text;                   // the whole line
  const std::vector<std::string>& words;   // its words, the verb first
  const std::string& cmd;                  // the verb, unquoted
  const std::string& where;                // file and line number, for messages
  std::deque<Step>& steps;

  void need(size_t n) const
  {
    if (words.size() < n) Fail(where, "too few words for \"" + cmd + "\"");
  }
  void add(std::function<StepResult()> f) const { steps.push_back(Step{where, std::move(f)}); }
};

// key COMBO, alt KEY: a key or a combination ("ctrl+f4", "alt+f"), pressed and released.
void ParseKey(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  const std::string& cmd = l.cmd;
  l.need(2);
  const std::string combo = cmd == "alt" ? "alt+" + Unquote(words[1]) : Unquote(words[1]);
  // Names are checked now, so a typo fails at once.
  std::string_view rest = combo;
  while (rest.find('+') != std::string_view::npos && rest.find('+') + 1 < rest.size()) rest = rest.substr(rest.find('+') + 1);
  if (!KeyOf(rest)) Fail(where, "unknown key \"" + std::string(rest) + "\"");
  l.add([combo, where] {
    PressCombo(where, combo);
    return StepResult::Queued;
  });
}

// keydown KEY, keyup KEY: one half of a key press.
void ParseKeyUpDown(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  const std::string& cmd = l.cmd;
  l.need(2);
  const int vk = KeyOf(Unquote(words[1]));
  if (!vk) Fail(where, "unknown key \"" + Unquote(words[1]) + "\"");
  const bool down = cmd == "keydown";
  l.add([vk, down] {
    PostKeyEvent(vk, down);
    return StepResult::Queued;
  });
}

// type TEXT: the characters as key presses, with Shift where they need it.
void ParseType(const ScriptLine& l)
{
  const std::string where = l.where;
  const auto at = l.text.find("type") + 4;
  std::string text(l.text.substr(std::min(l.text.size(), at)));
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = Unquote(Words(text, where)[0]);
  for (char ch : text) {
    int vk = 0;
    bool shift = false;
    if (!KeyForChar(ch, vk, shift)) Fail(where, std::string("cannot type '") + ch + "'");
  }
  l.add([text] {
    for (char ch : text) {
      int vk = 0;
      bool shift = false;
      KeyForChar(ch, vk, shift);
      if (shift) PostKeyEvent(VK_SHIFT, true);
      PostKeyEvent(vk, true);
      PostKeyEvent(vk, false);
      if (shift) PostKeyEvent(VK_SHIFT, false);
    }
    return StepResult::Queued;
  });
}

// click "caption", dblclick "caption": the window itself (the icon of a minimized window), in its middle.
void ParseClickWindow(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  const std::string& cmd = l.cmd;
  // The window itself (the icon of a minimized window): its middle.
  const std::string caption = Unquote(words[1]);
  const bool twice = cmd == "dblclick";
  l.add([=] {
    Window* top = TopByCaption(where, caption);
    Click(Center(ScreenRect(top)), twice);
    return StepResult::Queued;
  });
}

// click "caption" control [row n], dblclick ...: a control of a window, or a row of its list box.
void ParseClick(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  const std::string& cmd = l.cmd;
  l.need(3);
  const std::string caption = Unquote(words[1]);
  const std::string control = Unquote(words[2]);
  std::optional<int> row;
  if (words.size() >= 5 && Unquote(words[3]) == "row") row = std::atoi(Unquote(words[4]).c_str());
  else if (words.size() != 3) Fail(where, "expected: " + cmd + " \"caption\" control [row n]");
  const bool twice = cmd == "dblclick";
  l.add([=] {
    Window* top = TopByCaption(where, caption);
    Window* c = ControlIn(where, top, control);
    Click(TargetPoint(where, c, row), twice);
    return StepResult::Queued;
  });
}

// clickat X Y, dblclickat X Y: a point of the screen.
void ParseClickAt(const ScriptLine& l)
{
  const std::vector<std::string>& words = l.words;
  const std::string& cmd = l.cmd;
  l.need(3);
  const POINT p{static_cast<int16_t>(std::atoi(Unquote(words[1]).c_str())), static_cast<int16_t>(std::atoi(Unquote(words[2]).c_str()))};
  const bool twice = cmd == "dblclickat";
  l.add([p, twice] {
    Click(p, twice);
    return StepResult::Queued;
  });
}

// menu "caption" BAR [ITEM...]: the menu bar item, then each item of the popup it opens.
void ParseMenu(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  l.need(3);
  const std::string caption = Unquote(words[1]);
  const std::string bar = Unquote(words[2]);
  l.add([=] {
    Window* top = TopByCaption(where, caption);
    auto r = MenuBarItemScreenRect(top, bar);
    if (!r) Fail(where, "no menu item \"" + bar + "\"");
    Click(Center(*r), false);
    return StepResult::Queued;
  });
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string item = Unquote(words[i]);
    l.add([=] {
      auto r = PopupItemScreenRect(item);
      if (!r) Fail(where, "no item \"" + item + "\" in the open menu");
      Click(Center(*r), false);
      return StepResult::Queued;
    });
  }
}

// wait MS: the session clock moves on by that much before the next step.
void ParseWait(const ScriptLine& l)
{
  const std::vector<std::string>& words = l.words;
  l.need(2);
  const auto ms = static_cast<uint32_t>(std::strtoul(Unquote(words[1]).c_str(), nullptr, 10));
  auto until = std::make_shared<std::optional<uint32_t>>();
  l.add([ms, until] {
    const uint32_t now = SessionMilliseconds();
    if (!*until) *until = now + ms;
    if (static_cast<int32_t>(now - **until) >= 0) return StepResult::Continue;
    if (!AdvanceVirtualClockWhenIdle(**until)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return StepResult::Pending;
  });
}

// snapshot FILE ["caption"]: a PNG of the screen, or of one window.
void ParseSnapshot(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  l.need(2);
  const std::string file = Unquote(words[1]);
  const std::string caption = words.size() > 2 ? Unquote(words[2]) : std::string();
  l.add([=] {
    HWND w = caption.empty() ? nullptr : H(TopByCaption(where, caption));
    if (!screen::SavePng(file, w)) Fail(where, "cannot write " + file);
    return StepResult::Continue;
  });
}

// expect window|nowindow|messagebox|focus|text|selection "caption" ...: what must be on the screen now.
void ParseExpect(const ScriptLine& l)
{
  const std::string where = l.where;
  const std::vector<std::string>& words = l.words;
  l.need(3);
  const std::string what = Unquote(words[1]);
  const std::string caption = Unquote(words[2]);
  if (what == "window") {
    l.add([=] {
      TopByCaption(where, caption);
      return StepResult::Continue;
    });
  } else if (what == "nowindow") {
    l.add([=] {
      auto w = screen::FindWindow(caption);
      if (w && w->visible) Fail(where, "window \"" + caption + "\" is still there");
      return StepResult::Continue;
    });
  } else if (what == "messagebox") {
    l.add([=] {
      auto m = screen::CurrentMessageBox();
      if (!m) Fail(where, "no message box");
      if (m->text != caption) Fail(where, "message box says \"" + m->text + "\"");
      return StepResult::Continue;
    });
  } else if (what == "focus") {
    l.need(4);
    const std::string control = Unquote(words[3]);
    l.add([=] {
      Window* c = ControlIn(where, TopByCaption(where, caption), control);
      if (S().focus != c) Fail(where, "the focus is not on " + control);
      return StepResult::Continue;
    });
  } else if (what == "text") {
    l.need(5);
    const std::string control = Unquote(words[3]);
    const std::string text = Unquote(words[4]);
    l.add([=] {
      Window* c = ControlIn(where, TopByCaption(where, caption), control);
      if (c->text != text) Fail(where, control + " says \"" + c->text + "\"");
      return StepResult::Continue;
    });
  } else if (what == "selection") {
    l.need(5);
    const std::string control = Unquote(words[3]);
    const int sel = std::atoi(Unquote(words[4]).c_str());
    l.add([=] {
      Window* c = ControlIn(where, TopByCaption(where, caption), control);
      if (ListBoxSelection(c) != sel) Fail(where, control + " has row " + std::to_string(ListBoxSelection(c)) + " selected");
      return StepResult::Continue;
    });
  } else {
    Fail(where, "unknown expectation \"" + what + "\"");
  }
}

void ParseClickWindowOrControl(const ScriptLine& l)
{
  if (l.words.size() == 2)
    ParseClickWindow(l);
  else
    ParseClick(l);
}

// The verbs of a script, each with the parser that turns its line into steps.
struct Verb {
  std::string_view name;
  void (*parse)(const ScriptLine& line);
};
constexpr Verb kVerbs[] = {
    {"key", ParseKey},           {"alt", ParseKey},         {"keydown", ParseKeyUpDown},
    {"keyup", ParseKeyUpDown},   {"type", ParseType},       {"click", ParseClickWindowOrControl},
    {"dblclick", ParseClickWindowOrControl}, {"clickat", ParseClickAt}, {"dblclickat", ParseClickAt},
    {"menu", ParseMenu},         {"wait", ParseWait},       {"snapshot", ParseSnapshot},
    {"expect", ParseExpect},
};

}  // namespace

struct Playback::Impl {
  std::deque<Step> steps;
  std::string last;
  int sourceId = 0;
  static constexpr uint32_t kDosBoxPollMs = 20;
  static constexpr std::chrono::milliseconds kLookAgain{250};
  unsigned dosBoxesSeen = EndedDosBoxCount();                         // DOS boxes ended before this step
  std::optional<std::chrono::steady_clock::time_point> lookAgainAt;   // when the step after one may come
  std::optional<uint32_t> waitUntil;

  SourceResult Next(uint32_t maxWaitMs)
  {
    // While a program runs in the DOS box the person is at the DOS box, not at Windows: the next step
    // waits until the box has ended, as long as the program takes in real time.
    // When it has ended, the person takes a moment to look at Windows again: the program that waited for
    // the DOS box sees that it ended and shows what comes next before the next step is played.
    if (!steps.empty() && (RunningDosBoxCount() > 0 || dosBoxesSeen != EndedDosBoxCount())) {
      const auto now = std::chrono::steady_clock::now();
      if (RunningDosBoxCount() > 0) {
        lookAgainAt.reset();
      } else if (!lookAgainAt) {
        lookAgainAt = now + kLookAgain;
      } else if (now >= *lookAgainAt) {
        dosBoxesSeen = EndedDosBoxCount();
        lookAgainAt.reset();
      }
      // A virtual clock follows real time while the box runs; the moment after is real time only.
      const bool running = RunningDosBoxCount() > 0;
      if (running || dosBoxesSeen != EndedDosBoxCount()) {
        if (!running || !AdvanceVirtualClockWhenIdle())
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(maxWaitMs, kDosBoxPollMs)));
        return SourceResult::Waiting;
      }
    }
    while (!steps.empty()) {
      Step& s = steps.front();
      last = s.where;
      const StepResult r = s.run();
      if (r == StepResult::Pending) return SourceResult::Waiting;
      steps.pop_front();
      if (r == StepResult::Queued) return SourceResult::Queued;
      return SourceResult::Queued;   // a step without input: the queue is looked at again before the next
    }
    return SourceResult::Done;
  }

  void Parse(std::string_view line, const std::string& where);
};

void Playback::Impl::Parse(std::string_view line, const std::string& where)
{
  const auto words = Words(line, where);
  if (words.empty() || words[0][0] == '#') return;
  const std::string cmd = Unquote(words[0]);
  for (const Verb& verb : kVerbs) {
    if (verb.name == cmd) {
      verb.parse(ScriptLine{line, words, cmd, where, steps});
      return;
    }
  }
  Fail(where, "unknown command \"" + cmd + "\"");
}

Playback::Playback() : m_impl(std::make_unique<Impl>())
{
  Impl* impl = m_impl.get();
  m_impl->sourceId = AddInputSource([impl](uint32_t maxWait) { return impl->Next(maxWait); });
}

Playback::~Playback() { RemoveInputSource(m_impl->sourceId); }

Playback& Playback::Script(std::string_view script, std::string_view origin)
{
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos <= script.size()) {
    size_t end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    m_impl->Parse(line, std::string(origin) + ":" + std::to_string(lineNo) + ": " + std::string(line));
    pos = end + 1;
  }
  return *this;
}

Playback& Playback::ScriptFile(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PlaybackError("cannot read " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return Script(ss.str(), file.filename().string());
}

Playback& Playback::Then(std::function<void()> step)
{
  m_impl->steps.push_back(Step{"step " + std::to_string(m_impl->steps.size() + 1), [f = std::move(step)] {
                                 f();
                                 return StepResult::Continue;
                               }});
  return *this;
}

bool Playback::Finished() const { return m_impl->steps.empty(); }
std::size_t Playback::Remaining() const { return m_impl->steps.size(); }
std::string Playback::LastStep() const { return m_impl->last; }

void PlayAndRun(std::string_view script, const std::function<void()>& body)
{
  Playback play;
  play.Script(script);
  body();
  if (!play.Finished())
    throw PlaybackError("the program ended with " + std::to_string(play.Remaining()) + " steps of the script left after " +
                        play.LastStep());
}

}  // namespace plat
