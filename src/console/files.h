// Files named by the user: only regular files are opened (a FIFO, directory or
// device by that name could block or never end), and a save replaces the old
// file only once the new one is written whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <span>
#include <streambuf>
#include <string>

namespace corvane {

enum class FileKind { Missing, Regular, Other };

// What stands at the name, found without opening it.
FileKind fileKind(const std::string& name);

// A regular file opened for reading; isOpen() is false for anything else.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return buffer_ != nullptr; }
  // The file's length when it was opened.
  std::uint64_t size() const { return size_; }
  std::istream& stream() { return stream_; }

 private:
  std::unique_ptr<std::streambuf> buffer_;
  std::istream stream_;
  std::uint64_t size_ = 0;
};

enum class SaveResult { Saved, CannotOpen, Failed };

// The file a replacing save writes: through a symbolic link, the linked file,
// so that the link stays.
std::string replacedFileName(const std::string& name);

// Writes the text to a new file beside the name and renames it over the name.
// On any failure the new file is removed and an old file keeps every byte.
SaveResult saveFile(const std::string& name, const std::string& text);

// The permissions a newly created file would get.
mode_t newFileMode();

struct Replacement {
  SaveResult result;
  int error;  // errno of the step that failed; 0 when replaced
};

// Replaces the file at path in one step: the content goes to a new file in
// path's directory, named prefix and six random characters (one file system
// for the rename, and a short name however long path is), reaches the disk
// and is renamed over path. write(fd, temporary) writes the content and sets
// its permissions, false when that failed. On any failure the new file is
// removed and an old file keeps every byte. pending, when given, holds the new
// file's name while it exists, for a signal handler to remove (ENAMETOOLONG
// when the name does not fit).
Replacement replaceFile(const std::string& path, const char* prefix,
                        const std::function<bool(int fd, const std::string& temporary)>& write,
                        std::span<char> pending = {});

}  // namespace corvane
