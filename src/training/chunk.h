// Self-play data on disk: chunks of packed records (a header with the count
// and a checksum, then the records), each shard's manifest listing its
// finished chunks and where its games stand after each, so that a run resumes
// where the last finished chunk ended. Files are written under a temporary
// name and renamed when whole, so a stop or a failed write leaves every
// finished file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "training/record.h"

namespace corvane::training {

// The header: "CVSPLAY\n", the format's version (4 bytes, 1), the record's
// size (4 bytes, 32), the count (8 bytes) and the records' FNV-1a (8 bytes).
constexpr int ChunkHeaderBytes = 32;

// The chunk file's bytes for these records.
std::string chunkBytes(const std::vector<PackedRecord>& records);
// The records of the chunk file at path; false (and why, with the name) when
// it is missing, short, of another format or fails its checksum.
bool readChunk(const std::string& path, std::vector<PositionRecord>& records, std::string& error);

// Writes bytes to path + ".tmp", flushes it to disk and renames it to path;
// false (and why) when any step fails, with the temporary file removed.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error);

struct ChunkEntry {
  std::int64_t index = 0;
  // Where the shard's games stand after this chunk: the next game (its number
  // in the shard) and how many of its positions this chunk already holds.
  std::int64_t nextGame = 0;
  std::int64_t skip = 0;
  std::int64_t games = 0;  // finished games so far, and their results
  std::int64_t wins = 0, draws = 0, losses = 0;
};

struct Manifest {
  std::string network;   // the generating network's hash
  std::string settings;  // everything else that shapes the games, as text
  std::uint64_t seed = 1;
  int shard = 1, shards = 1;  // this shard of how many (1-based)
  std::int64_t chunkPositions = 0;
  std::vector<ChunkEntry> chunks;
};

std::string manifestName(int shard, int shards);
std::string chunkName(int shard, int shards, std::int64_t index);
std::string manifestText(const Manifest& manifest);
bool parseManifest(const std::string& text, Manifest& manifest, std::string& error);

// The chunk files a data folder's manifests list, in order; the missing ones
// are left out and named in messages.
std::vector<std::string> listChunks(const std::string& folder, std::vector<std::string>& messages);

// FNV-1a, 64 bits: the chunk checksum and the network's hash.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = 0xCBF29CE484222325ULL);

}  // namespace corvane::training
