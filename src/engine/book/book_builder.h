// Making book files: positions met in games or other books, counted by the move
// played in them, written one entry per position with the chosen move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

class BookBuilder {
 public:
  enum class Choice {
    MostPlayed,  // the move played most often; then the better score
    BestScore,   // the move with the most points for its side; then the most played
  };
  struct Options {
    std::uint64_t minGames = 1;  // game visits a position needs unless a book holds it
    bool white = true;           // write positions with white to move
    bool black = true;           // and with black to move
    Choice choice = Choice::MostPlayed;
  };

  // Different position-and-move pairs kept; later new pairs are refused (full()).
  static constexpr std::size_t MaxPairs = std::size_t{1} << 20;
  // Points for the mover's side from one game: win, draw or unknown, loss.
  static constexpr std::uint32_t WinPoints = 2, DrawPoints = 1, LossPoints = 0;

  BookBuilder();

  // One game's visit of the position with side to move and move played there.
  void addGameMove(const Board& board, int side, Move move, int ply, std::uint32_t points);
  // A book's weight for the move in the position. A position that any book holds
  // takes the move of the highest summed weight, whatever the games say.
  void addBookMove(const Board& board, int side, Move move, int ply, std::uint32_t weight);

  // Makes room for about pairs different pairs at once (at most MaxPairs).
  void reserve(std::size_t pairs);

  // True once a new pair had to be refused because MaxPairs were kept.
  bool full() const { return full_; }
  std::size_t pairs() const { return used_; }

  // Writes the book file (count, then one entry per chosen position, the
  // shallowest positions first) and returns the number of positions. The same
  // additions give the same bytes in any order.
  std::size_t write(std::ostream& out, const Options& options) const;

 private:
  // 64 squares as 4-bit cells (type, plus 8 for black), then side, castling
  // rights, en-passant square and the move word: the pair's identity.
  struct Key {
    std::uint64_t cells[4];
    std::uint64_t rest;  // side | castling << 8 | en passant << 16 | move << 32
  };
  struct Slot {
    Key key{};
    std::uint64_t weight = 0;
    std::uint32_t games = 0;
    std::uint32_t points = 0;
    std::uint32_t minPly = 0;
    bool used = false;
  };

  Slot* find(const Board& board, int side, Move move, int ply);
  void grow(std::size_t size);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  bool full_ = false;
};

}  // namespace corvane
