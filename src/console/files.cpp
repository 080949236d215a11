#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace corvane {

namespace {

constexpr std::size_t ReadBufferSize = 1 << 16;

// Reads a file descriptor it owns through a buffer of its own.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd), data_(ReadBufferSize) {}
  ~DescriptorBuffer() override { close(fd_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got;
    do {
      got = read(fd_, data_.data(), data_.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    setg(data_.data(), data_.data(), data_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  std::vector<char> data_;
};

// Writes the whole text; false on any short or failed write.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The permissions a newly created file would get.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

FileKind fileKind(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return FileKind::Missing;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

InputFile::InputFile(const std::string& name) : stream_(nullptr) {
  // Non-blocking, so that a FIFO without a writer cannot hold the open.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
  buffer_ = std::make_unique<DescriptorBuffer>(fd);
  stream_.rdbuf(buffer_.get());
}

InputFile::~InputFile() { stream_.rdbuf(nullptr); }

std::string replacedFileName(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_symlink(name, error)) return name;
  const std::filesystem::path linked = std::filesystem::canonical(name, error);
  return error ? name : linked.string();
}

SaveResult saveFile(const std::string& given, const std::string& text) {
  const std::string name = replacedFileName(given);
  // A file its owner cannot write stays protected, as an open for writing would keep it.
  if (access(name.c_str(), F_OK) == 0 && access(name.c_str(), W_OK) != 0)
    return SaveResult::CannotOpen;
  // In the name's own directory, so that the rename stays on one file system;
  // a short name of its own, so that a long file name cannot make it too long.
  const std::filesystem::path directory = std::filesystem::path(name).parent_path();
  std::string temporary = (directory / ".corvane-save-XXXXXX").string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return SaveResult::CannotOpen;
  // An old file keeps its permissions; a new one gets the usual ones.
  struct stat old {};
  const mode_t mode =
      stat(name.c_str(), &old) == 0 ? static_cast<mode_t>(old.st_mode & 07777) : newFileMode();
  // Some file systems keep no permissions; that alone does not fail the save.
  fchmod(fd, mode);
  const bool written = writeAll(fd, text) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), name.c_str()) != 0) {
    unlink(temporary.c_str());
    return SaveResult::Failed;
  }
  return SaveResult::Saved;
}

}  // namespace corvane
