/*
 * Turns packed records into checksummed chunk bytes and back, and handles the text manifests that
 * list finished chunks. chunkBytes and manifestText build their output in memory, and writeWhole
 * can put such bytes on disk. For reading, listChunks parses a folder's manifests into chunk
 * paths, and readChunk validates one file and unpacks its records. Failures are reported as false
 * with a reason in error, or in listChunks as entries in messages while the rest carries on.
 */
#include "training/chunk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::training {

namespace {

constexpr char ChunkMagic[8] = {'C', 'V', 'S', 'P', 'L', 'A', 'Y', '\n'};
constexpr std::uint32_t ChunkVersion = 1;
constexpr const char* ManifestFirstLine = "corvane self-play manifest 1";

// Low byte first by shifting, so the file is the same whatever the host's byte order: 32 in 4
// bytes becomes 20 00 00 00 in hex.
void putLittle(std::string& bytes, std::uint64_t v, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
}
std::uint64_t getLittle(const unsigned char* p, int size) {
  std::uint64_t v = 0;
  // Widened before the shift, because the top bytes of an 8-byte value move by up to 56 bits, too
  // far for an int.
  for (int i = 0; i < size; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

}  // namespace

// Passing an earlier result as hash continues the sum, so hashing records one at a time gives the
// same value as hashing them as one block. With size 0 the hash comes back unchanged.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ULL;
  return hash;
}

std::string chunkBytes(const std::vector<PackedRecord>& records) {
  std::string bytes(ChunkMagic, sizeof ChunkMagic);
  putLittle(bytes, ChunkVersion, 4);
  putLittle(bytes, RecordBytes, 4);
  putLittle(bytes, records.size(), 8);
  // Must equal fnv1a's default start, which readChunk uses when it recomputes the sum over the
  // whole record area.
  std::uint64_t sum = 0xCBF29CE484222325ULL;
  for (const PackedRecord& r : records) sum = fnv1a(r.data(), r.size(), sum);
  putLittle(bytes, sum, 8);
  bytes.reserve(bytes.size() + records.size() * RecordBytes);
  for (const PackedRecord& r : records)
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  return bytes;
}

// The checks run in an order where each makes the next one's reads valid: header, then size, then
// checksum, then the records. On failure records is left empty.
bool readChunk(const std::string& path, std::vector<PositionRecord>& records, std::string& error) {
  records.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The size test comes first because the other tests read inside the 32 header bytes.
  if (bytes.size() < ChunkHeaderBytes || std::memcmp(p, ChunkMagic, sizeof ChunkMagic) != 0 ||
      getLittle(p + 8, 4) != ChunkVersion || getLittle(p + 12, 4) != RecordBytes) {
    error = path + ": not a self-play chunk";
    return false;
  }
  const std::uint64_t count = getLittle(p + 16, 8);
  // The division bounds count before it is multiplied, so a huge count cannot wrap round to a
  // matching size. The equality then refuses leftover bytes: a 100-byte file with count 2 passes
  // the first test (68 / 32 = 2) but fails the second (96).
  if (count > (bytes.size() - ChunkHeaderBytes) / RecordBytes ||
      bytes.size() != ChunkHeaderBytes + count * RecordBytes) {
    error = path + ": damaged (its size does not match its count)";
    return false;
  }
  if (fnv1a(p + ChunkHeaderBytes, count * RecordBytes) != getLittle(p + 24, 8)) {
    error = path + ": damaged (checksum)";
    return false;
  }
  records.resize(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    PackedRecord packed;
    std::memcpy(packed.data(), p + ChunkHeaderBytes + i * RecordBytes, RecordBytes);
    // A matching checksum shows the bytes are as written, not that they encode a valid record, so
    // unpack can still refuse one.
    if (!unpack(packed, records[i])) {
      error = path + ": damaged (record " + std::to_string(i) + ")";
      records.clear();
      return false;
    }
  }
  return true;
}

bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string temp = path + ".tmp";
  const auto failed = [&](const char* what, int fd) {
    // The message is built first, since close and remove may overwrite errno.
    error = std::string(what) + " '" + temp + "': " + std::strerror(errno);
    if (fd >= 0) close(fd);
    std::remove(temp.c_str());
    return false;
  };
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed("cannot create", -1);
  // write may take fewer bytes than asked, so the loop goes on from where it stopped, and an
  // interrupted call is simply repeated.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes does not set errno, so one is supplied for the message.
      if (n == 0) errno = ENOSPC;
      return failed("cannot write", fd);
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that path does not come to name a file whose data has yet to
  // reach the disk.
  if (fsync(fd) != 0) return failed("cannot write", fd);
  // After a failed close the descriptor must not be closed again, hence -1.
  if (close(fd) != 0) return failed("cannot write", -1);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return failed("cannot rename", -1);
  return true;
}

std::string manifestName(int shard, int shards) {
  return "manifest-" + std::to_string(shard) + "of" + std::to_string(shards) + ".txt";
}

// Shard 2 of 8, index 5 gives "2of8-000005.chunk". An index above 999999 just makes the name
// longer.
std::string chunkName(int shard, int shards, std::int64_t index) {
  char number[32];
  std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(index));
  return std::to_string(shard) + "of" + std::to_string(shards) + "-" + number + ".chunk";
}

// parseManifest reads this back, taking network and settings as the rest of their line, so neither
// may contain a newline.
std::string manifestText(const Manifest& m) {
  std::string s = std::string(ManifestFirstLine) + "\n";
  s += "network " + m.network + "\n";
  s += "settings " + m.settings + "\n";
  s += "seed " + std::to_string(m.seed) + "\n";
  s += "shard " + std::to_string(m.shard) + "/" + std::to_string(m.shards) + "\n";
  s += "chunk-positions " + std::to_string(m.chunkPositions) + "\n";
  for (const ChunkEntry& c : m.chunks) {
    // A line reads, for example, "chunk 0 next-game 12 skip 3 games 10 +4 =5 -1".
    s += "chunk " + std::to_string(c.index) + " next-game " + std::to_string(c.nextGame) +
         " skip " + std::to_string(c.skip) + " games " + std::to_string(c.games) + " +" +
         std::to_string(c.wins) + " =" + std::to_string(c.draws) + " -" + std::to_string(c.losses) +
         "\n";
  }
  return s;
}

// After the fixed first line, lines may come in any order, and a repeated heading replaces the
// earlier value. On failure m keeps what was read up to then.
bool parseManifest(const std::string& text, Manifest& m, std::string& error) {
  m = Manifest();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  const auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // One flag per heading: network, settings, seed, shard, chunk-positions. Chunk lines have none,
  // so a manifest without chunks is valid.
  bool seen[5] = {};
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != ManifestFirstLine) return bad("not a self-play manifest");
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream fields(rest);
    if (key == "network") {
      m.network = rest;
      seen[0] = true;
    } else if (key == "settings") {
      m.settings = rest;
      seen[1] = true;
    } else if (key == "seed") {
      if (!(fields >> m.seed)) return bad("bad seed");
      seen[2] = true;
    } else if (key == "shard") {
      char slash = 0;
      if (!(fields >> m.shard >> slash >> m.shards) || slash != '/' || m.shards < 1 ||
          m.shard < 1 || m.shard > m.shards)
        return bad("bad shard");
      seen[3] = true;
    } else if (key == "chunk-positions") {
      if (!(fields >> m.chunkPositions) || m.chunkPositions < 1) return bad("bad chunk size");
      seen[4] = true;
    } else if (key == "chunk") {
      ChunkEntry c;
      std::string k1, k2, k3;
      char plus = 0, equal = 0, minus = 0;
      // The signs are read as characters of their own, so "-1" means one loss. The index must
      // equal the number of chunks read so far, which rules out gaps, repeats and reordering.
      if (!(fields >> c.index >> k1 >> c.nextGame >> k2 >> c.skip >> k3 >> c.games >> plus >>
            c.wins >> equal >> c.draws >> minus >> c.losses) ||
          k1 != "next-game" || k2 != "skip" || k3 != "games" || plus != '+' || equal != '=' ||
          minus != '-' || c.index != static_cast<std::int64_t>(m.chunks.size()))
        return bad("bad chunk line");
      m.chunks.push_back(c);
    } else {
      return bad("unknown line");
    }
  }
  if (number == 0) return bad("not a self-play manifest");
  if (!std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; }))
    return bad("a heading line is missing");
  return true;
}

std::vector<std::string> listChunks(const std::string& folder, std::vector<std::string>& messages) {
  namespace fs = std::filesystem;
  std::vector<std::string> manifests;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // The suffix test also passes over a leftover "manifest-….txt.tmp" from an interrupted
    // writeWhole.
    if (name.starts_with("manifest-") && name.ends_with(".txt")) manifests.push_back(name);
  }
  if (ec) messages.push_back(folder + ": cannot be listed: " + ec.message());
  // Directory order is unspecified, so sorting makes the result repeatable. The order is textual:
  // 10of12 comes before 2of12.
  std::sort(manifests.begin(), manifests.end());
  std::vector<std::string> chunks;
  for (const std::string& name : manifests) {
    const std::string path = (fs::path(folder) / name).string();
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    Manifest m;
    std::string error;
    if (!in || !parseManifest(text.str(), m, error)) {
      messages.push_back(path + ": skipped: " + (in ? error : "cannot be read"));
      continue;
    }
    for (const ChunkEntry& c : m.chunks) {
      // The name is built from the shard numbers inside the manifest, not from the manifest's file
      // name.
      const std::string chunk = (fs::path(folder) / chunkName(m.shard, m.shards, c.index)).string();
      if (fs::exists(chunk, ec)) {
        chunks.push_back(chunk);
      } else {
        messages.push_back(chunk + ": missing, skipped");
      }
    }
  }
  return chunks;
}

}  // namespace corvane::training
