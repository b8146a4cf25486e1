// FINDINF: the OEMn.INF given on the command line, the one system.ini records, or the one the search of
// the system directory finds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::kSystemIni;
using cataloguetest::ResetCatalogue;

constexpr char kOurs[] = "[OEM]\r\nOEM=A1B23\r\noemmfr=Norvo\r\n";
constexpr char kOursOtherMaker[] = "[OEM]\r\nOEM=A1B23\r\noemmfr=Tarrant\r\n";
constexpr char kOursCommentedMaker[] = "[OEM]\r\nOEM=A1B23 ; ours\r\noemmfr=Norvo ; the maker\r\n";
constexpr char kOthers[] = "[OEM]\r\nOEM=TM50\r\noemmfr=Tarrant\r\n";
constexpr char kLowerMarker[] = "[OEM]\r\nOEM=a1b23\r\noemmfr=Norvo\r\n";

class FindInfTest : public CatalogueTest {
protected:
  // Writes OEM0.INF to OEM3.INF (null: no file) and system.ini's two DisplayInf keys (null: no key).
  void setUpDrive(const std::array<const char*, 4>& files, const char* bootName, const char* norvoName) const
  {
    for (size_t n = 0; n < files.size(); ++n)
      if (files[n]) writeIni("C:\\WINDOWS\\SYSTEM\\OEM" + std::to_string(n) + ".INF", files[n]);
    std::string ini = "[boot.description]\r\n";
    if (bootName) ini += std::string("DisplayInf=") + bootName + "\r\n";
    ini += "[Norvo]\r\n";
    if (norvoName) ini += std::string("DisplayInf=") + norvoName + "\r\n";
    writeIni(kSystemIni, ini);
  }
};

struct SearchCase {
  const char* name;
  std::array<const char*, 4> files;
  const char* bootName;
  const char* norvoName;
  int16_t result;
  const char* path;   // the INF path afterwards
};

const SearchCase kSearchCases[] = {
    {"no OEMn.INF at all", {}, nullptr, nullptr, 1042, ""},
    {"search finds OEM0", {kOurs}, nullptr, nullptr, 0, "C:\\WINDOWS\\SYSTEM\\OEM0.INF"},
    {"another maker's file is passed over", {kOurs, kOthers}, nullptr, nullptr, 0, "C:\\WINDOWS\\SYSTEM\\OEM0.INF"},
    {"the last valid file wins", {kOurs, kOthers, kOurs}, nullptr, nullptr, 0, "C:\\WINDOWS\\SYSTEM\\OEM2.INF"},
    {"numbering starts at 0 without a gap", {nullptr, kOurs, kOurs}, nullptr, nullptr, 1042, ""},
    {"a lower-case marker is not ours", {kLowerMarker}, nullptr, nullptr, 1042, ""},
    {"both keys name a file without the marker: no search", {kOurs, kOurs, nullptr, kOthers}, "OEM3.INF", "oem3.inf",
     1042, ""},
    {"both keys name a valid file", {kOurs, kOurs, kOurs}, "OEM1.INF", "OEM1.INF", 0, "C:\\WINDOWS\\SYSTEM\\OEM1.INF"},
    {"the recorded file is valid: taken though the keys differ", {kOurs, kOurs, kOurs}, "OEM1.INF", "OEM7.INF", 0,
     "C:\\WINDOWS\\SYSTEM\\OEM1.INF"},
    {"keys differ, neither usable: search without maker", {kOurs, kOthers, kOursOtherMaker}, "OEM5.INF", "OEM9.INF",
     0, "C:\\WINDOWS\\SYSTEM\\OEM2.INF"},
    {"the maker of the own section's file decides", {kOurs, kOursOtherMaker}, "OEM5.INF", "OEM0.INF", 0,
     "C:\\WINDOWS\\SYSTEM\\OEM0.INF"},
    {"a maker with a comment still matches its own file", {kOursCommentedMaker, kOursOtherMaker}, "OEM5.INF",
     "OEM0.INF", 0, "C:\\WINDOWS\\SYSTEM\\OEM0.INF"},
    {"a recorded name with a directory part is not followed", {}, "..\\OEM0.INF", "..\\OEM0.INF", 1042, ""},
};

TEST_F(FindInfTest, SearchAndRecordedNames)
{
  for (const auto& c : kSearchCases) {
    SCOPED_TRACE(c.name);
    ResetCatalogue();
    for (int n = 0; n < 4; ++n) removeFile("C:\\WINDOWS\\SYSTEM\\OEM" + std::to_string(n) + ".INF");
    // Outside the system directory, where the ".." of the last case would lead.
    writeIni("C:\\WINDOWS\\OEM0.INF", kOurs);
    setUpDrive(c.files, c.bootName, c.norvoName);
    char infPath[256] = {};
    EXPECT_EQ(FindInfPath(infPath), c.result);
    EXPECT_EQ(lstrcmpi(infPath, c.path), 0) << infPath;
  }
}

struct GivenCase {
  const char* given;
  int16_t result;
};

constexpr GivenCase kGivenCases[] = {
    {"C:\\WINDOWS\\SYSTEM\\OEM0.INF", 0},
    {"c:\\windows\\system\\oem0.inf", 0},
    {"C:\\WINDOWS\\SYSTEM\\OEM1.INF", 1032},   // another maker's
    {"C:\\WINDOWS\\SYSTEM\\OEM2.INF", 1032},   // marker in lower case
    {"C:\\WINDOWS\\SYSTEM\\OEM3.INF", 1032},   // does not exist
};

TEST_F(FindInfTest, GivenPathIsCheckedNotSearched)
{
  // The search would find OEM4.INF; a given path is never replaced by it.
  setUpDrive({kOurs, kOthers, kLowerMarker}, nullptr, nullptr);
  writeIni("C:\\WINDOWS\\SYSTEM\\OEM4.INF", kOurs);
  for (const auto& c : kGivenCases) {
    SCOPED_TRACE(c.given);
    char infPath[256] = {};
    strcpy(infPath, c.given);
    EXPECT_EQ(FindInfPath(infPath), c.result);
    EXPECT_EQ(lstrcmpi(infPath, c.given), 0) << infPath;
  }
}

TEST_F(FindInfTest, DemoDrive)
{
  copyDemo();
  WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
  char infPath[256] = {};
  // Both DisplayInf keys name OEM0.INF: taken without a search.
  EXPECT_EQ(FindInfPath(infPath), 0);
  EXPECT_EQ(lstrcmpi(infPath, "C:\\WINDOWS\\SYSTEM\\OEM0.INF"), 0) << infPath;

  // Without the keys the search passes the other maker's OEM1.INF over.
  WritePrivateProfileString("boot.description", "DisplayInf", nullptr, kSystemIni);
  WritePrivateProfileString("Norvo", "DisplayInf", nullptr, kSystemIni);
  infPath[0] = '\0';
  EXPECT_EQ(FindInfPath(infPath), 0);
  EXPECT_EQ(lstrcmpi(infPath, "C:\\WINDOWS\\SYSTEM\\OEM0.INF"), 0) << infPath;

  // Given with /F, the other maker's file is refused.
  strcpy(infPath, "C:\\WINDOWS\\SYSTEM\\OEM1.INF");
  EXPECT_EQ(FindInfPath(infPath), 1032);
}

}  // namespace
