// Replacing a tool's output file whole: the text goes to a temporary file
// beside it, which is renamed over it only once it is complete, so a failed
// write never destroys what was there.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace corvane::tools {

inline bool writeAtomically(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace corvane::tools
