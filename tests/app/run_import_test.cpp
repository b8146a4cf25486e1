// A program that imports a library from its own directory, as NVXMODE.EXE imports NVXMODED.DLL: started
// from a drive with WinExec, it runs on the library file beside it, which the system then knows by its DOS
// path, started once, and the same module for LoadLibrary; a library that refuses to start keeps the
// program from starting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

using ReportFn = void (*)(char*, int);
using MarkFn = void (*)(int);

class ImportTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    makeDirectory("C:\\TOOLS");
    fs::copy_file(NVX_IMPORTER_FILE, hostPath("C:\\TOOLS\\IMPORTER.EXE"));
    fs::copy_file(NVX_IMPORTED_FILE, hostPath("C:\\TOOLS\\IMPORTED.DLL"));
  }
};

TEST_F(ImportTest, ImportedLibraryIsKnownByItsDosPathAndStartedOnce)
{
  ASSERT_GE(WinExec("C:\\TOOLS\\IMPORTER.EXE", SW_SHOWNORMAL), 32u);
  // The program runs when this task lets it, and ends at once.
  Yield();
  // The library was started once, before the program ran, and knows itself by the file of the drive.
  EXPECT_EQ(readFile("C:\\RAN.TXT"), "1 C:\\TOOLS\\IMPORTED.DLL 0");

  // The program has ended and its library with it: loading the file is a new start of that library, known
  // by the same DOS path.
  const HINSTANCE loaded = LoadLibrary("C:\\TOOLS\\IMPORTED.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(loaded), 32u);
  char name[256] = {};
  GetModuleFileName(loaded, name, sizeof name);
  EXPECT_STREQ(name, "C:\\TOOLS\\IMPORTED.DLL");
  const auto report = reinterpret_cast<ReportFn>(GetProcAddress(loaded, "ImportedReport"));
  ASSERT_NE(report, nullptr);
  char text[300] = {};
  report(text, sizeof text);
  EXPECT_STREQ(text, "1 C:\\TOOLS\\IMPORTED.DLL 0");
  FreeLibrary(loaded);
}

TEST_F(ImportTest, LibraryLoadedFirstIsTheOneTheProgramImports)
{
  const HINSTANCE loaded = LoadLibrary("C:\\TOOLS\\IMPORTED.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(loaded), 32u);
  const auto mark = reinterpret_cast<MarkFn>(GetProcAddress(loaded, "ImportedSetMark"));
  ASSERT_NE(mark, nullptr);
  mark(7);
  ASSERT_GE(WinExec("C:\\TOOLS\\IMPORTER.EXE", SW_SHOWNORMAL), 32u);
  Yield();
  // The program ran on the copy that LoadLibrary started: its mark, and no second start.
  EXPECT_EQ(readFile("C:\\RAN.TXT"), "1 C:\\TOOLS\\IMPORTED.DLL 7");
  FreeLibrary(loaded);
}

TEST_F(ImportTest, LibraryThatRefusesToStartKeepsTheProgramFromStarting)
{
  writeFile("C:\\REFUSE.TXT", "");
  EXPECT_EQ(WinExec("C:\\TOOLS\\IMPORTER.EXE", SW_SHOWNORMAL), 20u);
  Yield();
  EXPECT_FALSE(fileExists("C:\\RAN.TXT")) << "the program ran without its library";
  // The refused library was not kept as a started one: loading it starts it again, and it refuses again.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(LoadLibrary("C:\\TOOLS\\IMPORTED.DLL")), 20u);
}

TEST_F(ImportTest, LibraryStaysWhileAnotherUserHoldsItAndGoesWithItsLastUser)
{
  // Control Panel holds the library; a module that imports it comes and goes.
  const HINSTANCE held = LoadLibrary("C:\\TOOLS\\IMPORTED.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(held), 32u);
  const auto mark = reinterpret_cast<MarkFn>(GetProcAddress(held, "ImportedSetMark"));
  ASSERT_NE(mark, nullptr);
  mark(7);
  const HINSTANCE importer = LoadLibrary("C:\\TOOLS\\IMPORTER.EXE");
  ASSERT_GE(reinterpret_cast<uintptr_t>(importer), 32u);
  FreeLibrary(importer);

  // Still the same library, started once, with its mark.
  const auto report = reinterpret_cast<ReportFn>(GetProcAddress(held, "ImportedReport"));
  ASSERT_NE(report, nullptr);
  char text[300] = {};
  report(text, sizeof text);
  EXPECT_STREQ(text, "1 C:\\TOOLS\\IMPORTED.DLL 7");

  // Its last user lets go: the library is gone, and the next load starts it afresh.
  FreeLibrary(held);
  char name[256] = {};
  EXPECT_EQ(GetModuleFileName(held, name, sizeof name), 0) << name;
  const HINSTANCE again = LoadLibrary("C:\\TOOLS\\IMPORTED.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(again), 32u);
  const auto reportAgain = reinterpret_cast<ReportFn>(GetProcAddress(again, "ImportedReport"));
  ASSERT_NE(reportAgain, nullptr);
  reportAgain(text, sizeof text);
  EXPECT_STRNE(text, "1 C:\\TOOLS\\IMPORTED.DLL 7") << "the library was not started again";
  FreeLibrary(again);
}

TEST_F(ImportTest, ProgramRunAgainAfterItEndedStartsAfreshWithItsLibrary)
{
  // The first run ends, and with it the program's module and the library it imports: the library's exit
  // procedure runs.
  ASSERT_GE(WinExec("C:\\TOOLS\\IMPORTER.EXE", SW_SHOWNORMAL), 32u);
  Yield();
  EXPECT_EQ(readFile("C:\\RAN.TXT"), "1 C:\\TOOLS\\IMPORTED.DLL 0");
  EXPECT_EQ(readFile("C:\\WEP.TXT"), "0") << "the library's exit procedure did not run (WEP_FREE_DLL)";
  char name[256] = {};
  const HINSTANCE program = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(
      WinExec("C:\\TOOLS\\IMPORTER.EXE", SW_SHOWNORMAL)));
  ASSERT_GE(reinterpret_cast<uintptr_t>(program), 32u);
  // The second run is a new start of both, not a second instance of a program that is gone.
  EXPECT_GT(GetModuleFileName(program, name, sizeof name), 0);
  Yield();
  EXPECT_EQ(readFile("C:\\RAN.TXT"), "1 C:\\TOOLS\\IMPORTED.DLL 0");
  EXPECT_EQ(GetModuleFileName(program, name, sizeof name), 0) << "the program stayed loaded after it ended";
}

TEST_F(ImportTest, ImportsGoWithTheModuleThatImportsThem)
{
  const HINSTANCE importer = LoadLibrary("C:\\TOOLS\\IMPORTER.EXE");
  ASSERT_GE(reinterpret_cast<uintptr_t>(importer), 32u);
  // The import is the library of that file, known by its DOS path while its importer is loaded.
  const HINSTANCE imported = LoadLibrary("C:\\TOOLS\\IMPORTED.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(imported), 32u);
  FreeLibrary(imported);
  char name[256] = {};
  EXPECT_GT(GetModuleFileName(imported, name, sizeof name), 0);
  EXPECT_STREQ(name, "C:\\TOOLS\\IMPORTED.DLL");

  FreeLibrary(importer);
  EXPECT_EQ(GetModuleFileName(imported, name, sizeof name), 0) << "the import outlived its importer: " << name;
}

}  // namespace
