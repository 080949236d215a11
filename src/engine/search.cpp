#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/generate.h"
#include "engine/clearteam.h"
#include "engine/engine.h"
#include "engine/evaluate.h"

namespace corvane {

namespace {

// Only the first moves of a node are picked by ordering score; the rest follow list order.
constexpr int SelectedMoves = 5;

constexpr int CaptureScoreScale = 32;
constexpr int CapturedTypeWeight = 10;
constexpr int MinCaptureScore = 128;
constexpr int QuietPromotionScore = 32;

// A list position fits in 9 bits, leaving 22 for a score in a positive int32 key.
constexpr int PositionBits = 9;
constexpr std::int32_t PositionMask = (1 << PositionBits) - 1;
constexpr int PackedScoreBits = 31 - PositionBits;
static_assert(MaxMoves <= (1 << PositionBits));

// Capture scores by captured type plus 16 times the mover's type.
struct CaptureScoreTable {
  int score[128] = {};
  constexpr CaptureScoreTable() {
    for (int captured = 1; captured < 16; ++captured)
      for (int mover = 0; mover < 8; ++mover) {
        const int value = (CapturedTypeWeight * captured - mover) * CaptureScoreScale;
        score[captured | mover << 4] = value < MinCaptureScore ? MinCaptureScore : value;
      }
  }
};
constexpr CaptureScoreTable CaptureScores{};

int orderingScore(Move m, const std::int32_t* history) {
  const int quiet = m.isPromotion() ? QuietPromotionScore : history[m.fromTo()];
  return m.captured() != 0 ? CaptureScores.score[m.capturedAndMoverType()] : quiet;
}

// Frontier keys are scanned in whole blocks: every key from the end of the range
// a scan asks for to the end of its block is 0 (visited moves, the pad).
constexpr int KeyBlock = FrontierKeyBlock;
static_assert(KeyBlock == 8, "the scan reads two vectors of four a block");

#if defined(__SSE2__)
// Lane by lane the larger of two vectors of signed keys. SSE4.1 has the one
// instruction; a build for any x86-64 processor has to compose it of four.
template <bool Sse41>
inline __m128i larger(__m128i a, __m128i b) {
#if defined(__SSE4_1__)
  return _mm_max_epi32(a, b);
#else
  if constexpr (Sse41) {
    // Written out: the build does not assume the instruction, the caller has
    // asked the processor for it.
    asm("pmaxsd %1, %0" : "+x"(a) : "x"(b));
    return a;
  } else {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
  }
#endif
}
#endif

// The largest of keys[0..count) and of the zeros that pad the range to whole
// blocks; keys are never negative, so the zeros change nothing. Sse41 only
// when the processor has it.
template <bool Sse41>
inline std::int32_t topKey(const std::int32_t* keys, int count) {
#if defined(__SSE2__)
  __m128i low = _mm_setzero_si128();
  __m128i high = low;
  for (int j = 0; j < count; j += KeyBlock) {
    low = larger<Sse41>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + j)), low);
    high = larger<Sse41>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + j + 4)), high);
  }
  __m128i top = larger<Sse41>(low, high);
  top = larger<Sse41>(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
  top = larger<Sse41>(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(top);
#else
  std::int32_t top = 0;
  for (int j = 0; j < count; ++j) top = keys[j] > top ? keys[j] : top;
  return top;
#endif
}

bool processorHasSse41() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1");
#else
  return false;
#endif
}

// Where a move's ordering score is read in the engine's score table: its
// history counter, or past the counters the fixed score of a capture or of a
// quiet promotion. One load a move per selection, whatever its kind.
constexpr int QuietPromotionSlot = 128;
inline std::uint32_t scoreSource(Move m) {
  if (m.captured() != 0) return HistorySize + m.capturedAndMoverType();
  if (m.isPromotion()) return HistorySize + QuietPromotionSlot;
  return m.fromTo();
}

// Brings the best-scored move of positions 0..i to position i, its score source
// with it; among equal scores the one at the highest position wins.
void selectBest(Move* moves, std::uint32_t* sources, int i, const std::int32_t* scores) {
  int best = i;
  int bestScore = scores[sources[i]];
  for (int j = i - 1; j >= 0; --j) {
    const int score = scores[sources[j]];
    if (score > bestScore) {
      bestScore = score;
      best = j;
    }
  }
  if (best != i) {
    std::swap(moves[i], moves[best]);
    std::swap(sources[i], sources[best]);
  }
}

// The step from one square towards another on the same rank, file or diagonal,
// by their 0x88 difference (unique per direction and distance); 0 when they
// share no line.
constexpr int LineOffset = 119;
struct LineTable {
  int step[2 * LineOffset + 1] = {};
  constexpr LineTable() {
    for (int d : {1, 15, 16, 17})
      for (int k = 1; k < 8; ++k) {
        step[LineOffset + d * k] = d;
        step[LineOffset - d * k] = -d;
      }
  }
};
constexpr LineTable Lines{};

// Whether a piece of this type slides along lines of this step.
constexpr bool slidesAlong(int type, int step) {
  const bool diagonal = step == 15 || step == 17 || step == -15 || step == -17;
  return type == Queen || type == (diagonal ? Bishop : Rook);
}

// False only when making m (already made) cannot have left the mover's king
// attacked: the king was not in check, did not move, and the square the piece
// left opened no line to it - it shares none with the king, another piece
// stands between them, or the first piece beyond it (or the edge) is no enemy
// slider of that line. A move only adds blockers elsewhere.
inline bool mayExposeKing(const Board& board, Move m, bool inCheck, int kingSquare) {
  if (inCheck || m.moverType() == King || m.isEnPassant()) return true;
  const int from = m.from();
  const int step = Lines.step[from - kingSquare + LineOffset];
  if (step == 0) return false;
  int s = kingSquare + step;
  for (; s != from; s += step)
    if (!board.isEmpty(s)) return false;
  for (s += step; onBoard(s); s += step) {
    if (board.isEmpty(s)) continue;
    const int code = board.codeAt(s);
    if (pieceColour(code) == m.moverColour()) return false;
    return slidesAlong(pieceType(code), step);
  }
  return false;
}

// The same answer as mayExposeKing, asked before m is made, for a move that is
// not the king's and not en passant, while the king is not in check: the square
// m leaves empties and its destination fills (it blocks the line, or takes the
// slider that stood on it).
inline bool mayExposeKingBeforeMake(const Board& board, Move m, int kingSquare) {
  const int from = m.from();
  const int step = Lines.step[from - kingSquare + LineOffset];
  if (step == 0) return false;
  const int to = m.to();
  int s = kingSquare + step;
  for (; s != from; s += step)
    if (s == to || !board.isEmpty(s)) return false;
  for (s += step; onBoard(s); s += step) {
    if (s == to) return false;
    if (board.isEmpty(s)) continue;
    const int code = board.codeAt(s);
    if (pieceColour(code) == m.moverColour()) return false;
    return slidesAlong(pieceType(code), step);
  }
  return false;
}

// The pieces of side that stand alone between the square kingSquare and an
// enemy slider of their line: only their moves can expose that square
// (mayExposeKingBeforeMake, or the make, answers for them).
inline std::uint64_t pinnedPieces(const Board& board, int side, int kingSquare) {
  using namespace boardtables;
  const int bit = bitOfSquare(kingSquare);
  const int own = side == Black ? 1 : 0;
  std::uint64_t snipers = board.slidersOnLines(bit, own);
  const std::uint64_t occupied = board.occupied();
  std::uint64_t pinned = 0;
  for (; snipers != 0; snipers &= snipers - 1) {
    const int sniperBit = std::countr_zero(snipers);
    const int d = Masks.line[squareOfBit(sniperBit) - kingSquare + AttackMasks::LineOrigin];
    const std::uint64_t between = Masks.between(d, bit, sniperBit) & occupied;
    if (between != 0 && (between & (between - 1)) == 0) pinned |= between;
  }
  return pinned & board.typeSquares[own][Board::AllTypes];
}

// While side's king on kingSquare is in check: the squares where a move of
// another piece, not pinned, ends the check - the checking piece's square and,
// for a slider, the squares between; none in a double check.
inline std::uint64_t checkEndingSquares(const Board& board, int side, int kingSquare) {
  using namespace boardtables;
  const int bit = bitOfSquare(kingSquare);
  const int own = side == Black ? 1 : 0;
  std::uint64_t checkers = board.stepAttackers(bit, own);
  std::uint64_t blocks = 0;
  std::uint64_t sliders = board.slidersOnLines(bit, own);
  const std::uint64_t occupied = board.occupied();
  for (; sliders != 0; sliders &= sliders - 1) {
    const int sliderBit = std::countr_zero(sliders);
    const int d = Masks.line[squareOfBit(sliderBit) - kingSquare + AttackMasks::LineOrigin];
    const std::uint64_t between = Masks.between(d, bit, sliderBit);
    if ((between & occupied) != 0) continue;
    checkers |= std::uint64_t{1} << sliderBit;
    blocks |= between;
  }
  if ((checkers & (checkers - 1)) != 0) return 0;
  return checkers | blocks;
}

// Makes m, tests the mover's king, unmakes m.
inline bool makesIllegal(Board& board, Move m, int side) {
  board.makeMove(m);
  const bool illegal = board.inCheck(side) != 0;
  board.unmakeMove(m);
  return illegal;
}

int elapsedMs(std::chrono::steady_clock::time_point start,
              std::chrono::steady_clock::time_point end) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace

// Where a frontier node's moves are generated: each move with its packed key
// (ordering score above list position). Unchecked, the caller has made sure
// that every piece's moves fit. The engine and a count, no more: small enough
// to stay in registers across the generator.
template <bool Checked>
struct Engine::KeyedSink {
  Engine* engine;
  std::ptrdiff_t n;  // full width: no padding for the compiler to carry along

  void put(Move m, int score) {
    if (Checked && n == MaxMoves) return;
    engine->moveLists_[1].entries[n] = m;
    engine->frontierKeys_[n] = score << PositionBits | static_cast<std::int32_t>(n);
    ++n;
  }
  void quiet(Move m) { put(m, engine->historyTable_[m.fromTo()]); }
  void capture(Move m) { put(m, CaptureScores.score[m.capturedAndMoverType()]); }
  void quietPromotion(Move m) { put(m, QuietPromotionScore); }
};

Engine::Engine(Board& board) : board_(&board), sse41_(processorHasSse41()) {
  static_assert(HistorySize + QuietPromotionSlot < HistorySize + FixedScoreSlots);
  for (int k = 0; k < QuietPromotionSlot; ++k)
    historyTable_[HistorySize + k] = CaptureScores.score[k];
  historyTable_[HistorySize + QuietPromotionSlot] = QuietPromotionScore;
  clearHistory();
}

void Engine::allowProcessorExtensions(bool allowed) { sse41_ = allowed && processorHasSse41(); }

void Engine::clearHistory() {
  // A team sized to the work: no thread is started for a clear this small.
#pragma omp parallel for schedule(static) \
    num_threads(historyClearTeam(HistorySize * sizeof(std::int32_t)))
  for (int i = 0; i < HistorySize; ++i) historyTable_[i] = 0;
  historyWide_ = false;
}

void Engine::reset() {
  clearHistory();
  nodeCount_ = 0;
  bestMove_ = Move();
}

void Engine::addHistory(Move m, int depth) {
  const std::int32_t increment = std::int32_t{1} << (maxDepth_ - depth);
  std::int32_t& counter = historyTable_[m.fromTo()];
  counter = counter > std::numeric_limits<std::int32_t>::max() - increment
                ? std::numeric_limits<std::int32_t>::max()
                : counter + increment;
  if (counter >= (1 << PackedScoreBits)) historyWide_ = true;
}

Move Engine::legalBookMove(Move word, int side) const {
  // Legality is tried on a copy: the game board's piece-table order must stay
  // exactly as the probe found it.
  Board copy = *board_;
  MoveList legal;
  copy.legalMoves(side, legal);
  for (const Move m : legal)
    if (m.from() == word.from() && m.to() == word.to() &&
        m.promotionPiece() == word.promotionPiece())
      return m;
  return Move();
}

Move Engine::bookMove(int side) const {
  const Move found = book_.lookup(*board_, side);
  return found ? legalBookMove(found, side) : Move();
}

// Out of line and cold: the search only pays for the comparison that leads here.
[[gnu::cold, gnu::noinline]] bool Engine::limitReached() {
  if (!stopped_ && nodeCount_ < nodeLimit_ &&
      (stopFlag_ == nullptr || !stopFlag_->load(std::memory_order_relaxed))) {
    nextPoll_ = std::min(nodeCount_ + LimitPollInterval, nodeLimit_);
    return false;
  }
  stopped_ = true;
  nextPoll_ = 0;  // every node from here on returns at once
  return true;
}

void Engine::armLimits() {
  stopped_ = false;
  const bool limited = stopFlag_ != nullptr || nodeLimit_ != NoNodeLimit;
  nextPoll_ = limited ? std::min(LimitPollInterval, nodeLimit_) : NoNodeLimit;
}

Move Engine::chooseMove(int side) {
  using Clock = std::chrono::steady_clock;
  clearHistory();
  nodeCount_ = 0;
  bestMove_ = Move();
  rootScore_ = 0;
  armLimits();
  if (side != White && side != Black) return Move();
  evaluator_.prepare(*board_);
  if (useBook_ == 1) {
    const auto start = Clock::now();
    const Move legal = bookMove(side);
    const auto end = Clock::now();
    if (legal) {
      bestMove_ = legal;
      nodeCount_ = -1;
      timeUsed_ = elapsedMs(start, end);
      return bestMove_;
    }
  }
  const auto start = Clock::now();
  rootScore_ = search(side, maxDepth_, -RootWindow, RootWindow, evaluator_.base(*board_));
  timeUsed_ = elapsedMs(start, Clock::now());
  return bestMove_;
}

int Engine::alphaBeta(int side, int depth, int alpha, int beta) {
  // Beyond maxDepth the history increment 2^(maxDepth - depth) would not exist.
  const int remaining = depth < 0 ? 0 : depth > maxDepth_ ? maxDepth_ : depth;
  armLimits();
  return search(side, remaining, alpha, beta, evaluator_.base(*board_));
}

int Engine::search(int side, int depth, int alpha, int beta, const EvaluationBase& base) {
  if (nodeCount_ >= nextPoll_ && limitReached()) [[unlikely]]
    return 0;
  if (depth == 1) return searchFrontier(side, alpha, beta, base);
  ++nodeCount_;
  if (depth == 0) return side == Black ? -base.total() : base.total();
  Board& board = *board_;
  MoveList& list = moveLists_[depth];
  list.count = 0;
  board.generate(side, list);
  const int n = list.count;
  const bool inCheck = board.inCheck(side) != 0;
  if (n == 0) return inCheck ? MatedScore : StalemateScore;
  const int other = opponentOf(side);
  const int king = kingSquareOf(side);
  // Where each move's score is read, found once: the counters themselves are
  // read afresh at every selection, since the searches below change them.
  std::uint32_t sources[MaxMoves];
  for (int j = 0; j < n; ++j) sources[j] = scoreSource(list.entries[j]);
  for (int i = n - 1; i >= 0; --i) {
    if (i >= n - SelectedMoves && i > 0) selectBest(list.entries, sources, i, historyTable_);
    const Move m = list.entries[i];
    board.makeMove(m);
    if (mayExposeKing(board, m, inCheck, king) && board.inCheck(side)) {
      board.unmakeMove(m);
      --list.count;
      continue;
    }
    const int score = -search(other, depth - 1, -beta, -alpha, evaluator_.afterMove(base, m));
    board.unmakeMove(m);
    if (score > alpha) {
      alpha = score;
      if (depth == maxDepth_) bestMove_ = m;
    }
    if (alpha >= beta) {
      addHistory(m, depth);
      return beta;
    }
  }
  if (list.count > 0) return alpha;
  return inCheck ? MatedScore : StalemateScore;
}

// The same node as search at remaining depth 1, with its leaves scored from the
// move and the node's evaluation parts. No leaf can change the history, so the
// ordering scores are taken once.
int Engine::searchFrontier(int side, int alpha, int beta, const EvaluationBase& base) {
  ++nodeCount_;
  Board& board = *board_;
  MoveList& list = moveLists_[1];
  Move* moves = list.entries;
  // Ordering keys: the score above the list position, so that one maximum finds
  // the best score at its highest position; the generator writes them beside the
  // moves. Once a history counter has reached 2^22 the scores no longer leave
  // room for the position: the moves then take the plain two-step scan.
  std::int32_t* const keys = frontierKeys_;
  const bool packed = !historyWide_;
  int n = 0;
  if (packed && (side == White || side == Black)) {
    if (board.hasRoomForEveryPiece(side)) {
      n = static_cast<int>(generateMoves(board, side, KeyedSink<false>{this, 0}).n);
    } else {
      n = static_cast<int>(generateMoves(board, side, KeyedSink<true>{this, 0}).n);
    }
  } else if (!packed) {
    list.count = 0;
    board.generate(side, list);
    n = list.count;
    for (int j = 0; j < n; ++j) keys[j] = orderingScore(moves[j], historyTable_);
  }
  list.count = n;
  for (int j = n; j < n + KeyBlock; ++j) keys[j] = 0;
  const bool inCheck = board.inCheck(side) != 0;
  if (n == 0) return inCheck ? MatedScore : StalemateScore;
  const int king = kingSquareOf(side);
  const bool kingKnown =
      board.pieces[side == Black ? board.blackKing : board.whiteKing].code == side + King;
  const std::uint64_t pinned = pinnedPieces(board, side, king);
  const std::uint64_t checkEnding =
      inCheck && kingKnown ? checkEndingSquares(board, side, king) : 0;
  const bool root = maxDepth_ == 1;
  for (int i = n - 1; i >= 0; --i) {
    if (i >= n - SelectedMoves && i > 0) {
      const std::int32_t top = sse41_ ? topKey<true>(keys, i + 1) : topKey<false>(keys, i + 1);
      int best;
      if (packed) {
        best = top & PositionMask;
      } else {
        best = i;
        while (keys[best] != top) --best;
      }
      if (best != i) {
        std::swap(moves[i], moves[best]);
        keys[best] = packed ? (keys[i] & ~PositionMask) | best : keys[i];
      }
      keys[i] = 0;  // visited: out of every later scan
    }
    const Move m = moves[i];
    // A leaf is scored from the move alone, so a move that is plainly legal is
    // not made; a capture still gets the table re-entry its unmake would cause.
    // A king's step is tested on its destination the same way, check or not
    // (when it is the king that the check test looks at).
    bool illegal;
    if (m.captured() == King || m.isEnPassant() || m.isCastle()) {
      illegal = makesIllegal(board, m, side);
    } else if (m.moverType() == King && kingKnown && m.from() == king) {
      illegal = board.attackedAfterKingStep(m.from(), m.to(), side) != 0;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else if (m.moverType() != King && !inCheck &&
               ((pinned & boardtables::squareBit(m.from())) == 0 ||
                !mayExposeKingBeforeMake(board, m, king))) {
      illegal = false;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else if (m.moverType() != King && inCheck && kingKnown &&
               (pinned & boardtables::squareBit(m.from())) == 0) {
      // In check: a piece that shields nothing ends the check or leaves it.
      illegal = (checkEnding & boardtables::squareBit(m.to())) == 0;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else {
      illegal = makesIllegal(board, m, side);
    }
    if (illegal) {
      --list.count;
      continue;
    }
    ++nodeCount_;  // the leaf
    const int leaf = evaluator_.totalAfter(base, m);
    const int score = side == Black ? -leaf : leaf;
    if (score > alpha) {
      alpha = score;
      if (root) bestMove_ = m;
    }
    if (alpha >= beta) {
      addHistory(m, 1);
      return beta;
    }
  }
  if (list.count > 0) return alpha;
  return inCheck ? MatedScore : StalemateScore;
}

int Engine::kingSquareOf(int side) const {
  return board_->pieces[side == Black ? board_->blackKing : board_->whiteKing].square;
}

}  // namespace corvane
