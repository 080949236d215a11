/*
 * Opens regular files for reading and replaces files when saving. InputFile checks the opened
 * descriptor and hands it to a DescriptorBuffer, which feeds a standard stream and closes the
 * descriptor at the end. saveFile resolves a link, chooses the permissions and passes a writer to
 * replaceFile, which fills a temporary file and renames it over the target.
 */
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
  // A copy would close the same descriptor a second time.
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  // Called by the stream when its buffer is used up. A read interrupted by a signal is tried
  // again; end of file and a read error both show up as end of input.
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
    // A write of zero bytes counts as failure, otherwise the loop might never end.
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

mode_t newFileMode() {
  // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
  // gives 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

FileKind fileKind(const std::string& name) {
  struct stat info {};
  // stat follows links, so a link to a regular file is Regular and a dangling one is Missing, as
  // is a name that cannot be examined.
  if (stat(name.c_str(), &info) != 0) return FileKind::Missing;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

InputFile::InputFile(const std::string& name) : stream_(nullptr) {
  // Non-blocking, so that a FIFO without a writer cannot hold the open.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  // Tests the descriptor, not the name, so the file checked is the very one that will be read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return;
  }
  // Non-blocking mode was wanted for the open alone; reads should behave normally.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
  buffer_ = std::make_unique<DescriptorBuffer>(fd);
  // The stream was built without a buffer and so in a failed state; setting one also clears that
  // state.
  stream_.rdbuf(buffer_.get());
}

InputFile::~InputFile() { stream_.rdbuf(nullptr); }

std::string replacedFileName(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_symlink(name, error)) return name;
  // A rename would replace the link itself, so its target is looked up. If that fails, the given
  // name is used.
  const std::filesystem::path linked = std::filesystem::canonical(name, error);
  return error ? name : linked.string();
}

SaveResult saveFile(const std::string& given, const std::string& text) {
  const std::string name = replacedFileName(given);
  // A file its owner cannot write stays protected, as an open for writing would keep it.
  if (access(name.c_str(), F_OK) == 0 && access(name.c_str(), W_OK) != 0)
    return SaveResult::CannotOpen;
  // An old file keeps its permissions; a new one gets the usual ones.
  struct stat old {};
  const mode_t mode =
      stat(name.c_str(), &old) == 0 ? static_cast<mode_t>(old.st_mode & 07777) : newFileMode();
  // mkstemp creates files private to their owner, so the writer sets the chosen mode itself.
  return replaceFile(name, ".corvane-save-",
                     [&](int fd, const std::string&) {
                       // Some file systems keep no permissions; that alone does not fail the save.
                       fchmod(fd, mode);
                       return writeAll(fd, text);
                     })
      .result;
}

Replacement replaceFile(const std::string& path, const char* prefix,
                        const std::function<bool(int fd, const std::string& temporary)>& write,
                        std::span<char> pending) {
  // The directory comes from path: "games/a.fen" leads to "games/" plus prefix and suffix, while a
  // bare name stays in the current directory.
  std::string temporary =
      (std::filesystem::path(path).parent_path() / (std::string(prefix) + "XXXXXX")).string();
  char* name = temporary.data();
  if (!pending.empty()) {
    // One byte is reserved for the terminator: a buffer of 32 takes a name of at most 31
    // characters.
    if (temporary.size() >= pending.size()) return {SaveResult::CannotOpen, ENAMETOOLONG};
    pending[temporary.copy(pending.data(), pending.size() - 1)] = '\0';
    name = pending.data();
  }
  const auto forget = [&] {
    if (!pending.empty()) pending[0] = '\0';
  };
  // Fills in the X's in place. When pending is given, name points into it, so the real name is
  // already there for a signal handler.
  const int fd = mkstemp(name);
  if (fd < 0) {
    const int error = errno;
    forget();
    return {SaveResult::CannotOpen, error};
  }
  temporary = name;
  errno = 0;
  bool ok = write(fd, temporary) && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; its own failure also prevents
  // the rename.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (ok) {
    forget();
    return {SaveResult::Saved, 0};
  }
  // Saved before unlink can change errno. EIO stands in when the step that failed set no error.
  const int error = errno != 0 ? errno : EIO;
  unlink(temporary.c_str());
  forget();
  return {SaveResult::Failed, error};
}

}  // namespace corvane
