// A second process for the share-mode tests: maps a host directory as C:, opens a DOS file with an OpenFile
// style, reports "open <handle>" or "failed <DOS error>" on stdout, then holds the file until stdin closes.
//
//   share_holder <host dir> <DOS path> <OpenFile style, hex>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "plat/session.h"
#include "win16/kernel.h"

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::cerr << "usage: share_holder <host dir> <DOS path> <style hex>\n";
    return 2;
  }
  plat::SessionSettings settings;
  settings.drives.push_back(plat::DriveSettings{'C', argv[1], std::nullopt});
  auto session = plat::StartSession(std::move(settings));
  OFSTRUCT of{};
  auto style = static_cast<UINT>(std::strtoul(argv[3], nullptr, 16));
  HFILE file = OpenFile(argv[2], &of, style);
  if (file == HFILE_ERROR)
    std::cout << "failed " << of.nErrCode << std::endl;
  else
    std::cout << "open " << file << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  if (file != HFILE_ERROR)
    _lclose(file);
  return 0;
}
