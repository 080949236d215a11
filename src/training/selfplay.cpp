#include "training/selfplay.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "engine/full/random.h"

namespace corvane::training {

namespace {

constexpr int FiftyMovePlies = 100;
constexpr int RepetitionsForDraw = 3;

char pieceLetter(int piece) {
  constexpr char White[8] = {' ', 'P', 'B', 'N', 'R', 'Q', 'K', ' '};
  static_assert(Pawn == 1 && Bishop == 2 && Knight == 3 && Rook == 4 && Queen == 5 && King == 6);
  const char letter = White[full::typeOfPiece(piece)];
  return full::colourOfPiece(piece) == full::WhiteSide ? letter
                                                       : static_cast<char>(letter - 'A' + 'a');
}

// Earlier occurrences of the position's key within the plies that may repeat.
int earlierOccurrences(const std::vector<full::Key>& keys, const full::Position& pos) {
  int seen = 0;
  const int reach = std::min<int>(pos.halfmoveClock(), static_cast<int>(keys.size()));
  for (int back = 2; back <= reach; back += 2) {
    if (keys[keys.size() - back] == pos.key()) ++seen;
  }
  return seen;
}

}  // namespace

std::string fenOf(const full::Position& pos, int fullmove) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.pieceOn(rank * 8 + file);
      if (piece == 0) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += pieceLetter(piece);
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += pos.sideToMove() == full::WhiteSide ? " w " : " b ";
  const int rights = pos.castlingRights();
  if (rights & WhiteKingside) fen += 'K';
  if (rights & WhiteQueenside) fen += 'Q';
  if (rights & BlackKingside) fen += 'k';
  if (rights & BlackQueenside) fen += 'q';
  if (!rights) fen += '-';
  fen += ' ';
  if (pos.enPassant() == full::NoSquare) {
    fen += '-';
  } else {
    fen += static_cast<char>('a' + (pos.enPassant() & 7));
    fen += static_cast<char>('1' + (pos.enPassant() >> 3));
  }
  fen += ' ' + std::to_string(pos.halfmoveClock()) + ' ' + std::to_string(fullmove);
  return fen;
}

SelfPlayGame playSelfPlayGame(full::Search& search, const full::Position& start, int fullmove,
                              std::uint64_t seed, const SelfPlaySettings& settings) {
  SelfPlayGame game;
  full::SplitMix random(seed);
  full::Position pos = start;
  std::vector<full::Key> keys;
  full::MoveList legal;
  for (int i = 0; i < settings.randomPlies; ++i) {
    pos.generateLegal(legal);
    if (legal.count == 0) return game;  // the random start ended the game: nothing to learn
    full::Position next;
    pos.play(legal.moves[random.below(legal.count)], next);
    keys.push_back(pos.key());
    if (pos.sideToMove() == full::BlackSide) ++fullmove;
    pos = next;
  }

  search.newGame();
  const std::atomic<bool> stop{false};
  full::Limits limits;
  limits.nodes = settings.nodes;
  int resignRun = 0, resignSign = 0, drawRun = 0;
  for (;; ++game.plies) {
    pos.generateLegal(legal);
    if (legal.count == 0) {
      game.result = !pos.inCheck() ? 0.5 : pos.sideToMove() == full::WhiteSide ? 0.0 : 1.0;
      break;
    }
    if (pos.halfmoveClock() >= FiftyMovePlies || pos.insufficientMaterial() ||
        earlierOccurrences(keys, pos) >= RepetitionsForDraw - 1 ||
        game.plies >= settings.maxPlies) {
      game.result = 0.5;
      break;
    }
    const int historyCount = std::min<int>(static_cast<int>(keys.size()), full::MaxGameKeys);
    const full::Result r = search.search(pos, keys.data() + keys.size() - historyCount,
                                         historyCount, limits, stop, nullptr);
    if (r.best.isNone()) break;  // cannot happen with legal moves; ends the game as a draw
    const int white = pos.sideToMove() == full::WhiteSide ? r.score : -r.score;
    const bool quiet = !pos.inCheck() && !pos.isTactical(r.best) &&
                       r.best.kind() != full::PromotionMove && !full::isMateScore(r.score);
    if (game.plies >= settings.skipPlies && quiet)
      game.positions.push_back({fenOf(pos, fullmove), white});

    const int sign = white > 0 ? 1 : -1;
    if (std::abs(white) >= settings.resignScore) {
      resignRun = resignRun > 0 && sign == resignSign ? resignRun + 1 : 1;
      resignSign = sign;
    } else {
      resignRun = 0;
    }
    if (settings.resignPlies > 0 && resignRun >= settings.resignPlies) {
      game.result = sign > 0 ? 1.0 : 0.0;
      break;
    }
    drawRun = game.plies >= settings.drawFromPly && std::abs(white) <= settings.drawScore
                  ? drawRun + 1
                  : 0;
    if (settings.drawPlies > 0 && drawRun >= settings.drawPlies) {
      game.result = 0.5;
      break;
    }

    full::Position next;
    pos.play(r.best, next);
    keys.push_back(pos.key());
    if (pos.sideToMove() == full::BlackSide) ++fullmove;
    pos = next;
  }
  return game;
}

}  // namespace corvane::training
