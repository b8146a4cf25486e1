#include "nvxinf/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <afxwin.h>
#include <plat/input.h>
#include <plat/screen.h>

#include "nvxmoded.h"
#include "select/globals.h"

namespace fs = std::filesystem;

namespace nvxinf {

namespace {

constexpr int kPathSize = 256;   // the library's paths: 255 characters and the terminator

// Removes a tree, making read-only entries writable first (a drive copy may hold read-only files).
void RemoveTree(const fs::path& root)
{
  std::error_code ec;
  if (root.empty() || !fs::exists(fs::symlink_status(root, ec))) return;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0700 : 0600);
  }
  fs::remove_all(root, ec);
}

}  // namespace

ScratchDir::ScratchDir()
{
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "nvxinf-XXXXXX").string();
  // mkdtemp makes the directory readable by the user alone.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory in " + base.string());
  m_path = pattern;
}

ScratchDir::~ScratchDir() { RemoveTree(m_path); }

void CopyTree(const fs::path& from, const fs::path& to)
{
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      CopyTree(entry.path(), target);
    } else if (entry.is_regular_file()) {
      // The copy keeps the file's permissions: a read-only file stays read-only, as the apply step would
      // find it on the drive.
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

ToolSession::ToolSession(const std::vector<DriveMap>& drives)
{
  plat::SessionSettings settings;
  for (const DriveMap& drive : drives) settings.drives.push_back(plat::DriveSettings{drive.letter, drive.hostDir, {}});
  // Nothing waits for real time: a wait of the library's runs on a clock that jumps ahead.
  settings.clock = plat::ClockKind::Virtual;
  m_session = plat::StartSession(std::move(settings));
  AfxSetResourceHandle(GetModuleHandle("NVXMODED"));
  m_source = plat::AddInputSource([this](uint32_t) {
    // The Enter key for the last box is still on its way.
    if (!plat::SystemQueueEmpty()) return plat::SourceResult::Queued;
    const auto box = plat::screen::CurrentMessageBox();
    if (!box || m_boxes.size() >= 50) return plat::SourceResult::Done;
    m_boxes.push_back(box->text);
    plat::PostKeyEvent(VK_RETURN, true);
    plat::PostKeyEvent(VK_RETURN, false);
    return plat::SourceResult::Queued;
  });
  MakeWindowsPaths();
}

ToolSession::~ToolSession()
{
  FreeWindowsPaths();
  plat::RemoveInputSource(m_source);
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  AfxSetResourceHandle(nullptr);
  m_session.reset();
}

std::string LibraryText(int number)
{
  char text[kPathSize] = {};
  DOLOADSTRING(static_cast<int16_t>(number), text, static_cast<int16_t>(sizeof(text)));
  // The texts name their file where the utility fills one in ("{%s}", "%s"); here there is none to name.
  std::string message = text;
  for (const char* hole : {" {%s}", " %s", "{%s}", "%s"}) {
    for (size_t at = message.find(hole); at != std::string::npos; at = message.find(hole)) message.erase(at, strlen(hole));
  }
  return message;
}

}  // namespace nvxinf
