/*
 * Finds an order of pairs that reaches the winning score and plays it with taps. SolverBoard turns
 * the game's board into one for searching, FindClearingOrder runs a depth-first Search over it,
 * and Solver::Play taps the resulting moves through TapCell. Play keeps its own expected board and
 * compares it with the real one before each pair, so a difference leads to a new search. The game
 * may vanish during a wait, so Play reads its reference again afterwards and stops on null.
 */
#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/log/log.h"
#include "src/games/ConnectGame/ConnectGame.h"

namespace ConnectGame {

namespace {

struct Search {
  std::unordered_set<std::string> dead;  // boards from which the goal cannot be reached
  std::vector<Move> moves;
  std::vector<int> choices;  // clearable pairs on the board before each of moves
  size_t visited = 0;
  size_t maxBoards = 0;  // 0: no limit
  bool gaveUp = false;

  // Tries to clear `left` more pairs. On success moves holds the whole order and the board stays
  // cleared; on failure board, moves and choices are back as they were. The board alone is enough
  // as the key for dead: each move removes two candies and lowers left by one, so within one
  // search equal boards have equal left.
  bool Run(Board& board, int left) {
    if (left <= 0) return true;
    // A cheap bound: 3 more pairs need 6 candies, so a board with 5 fails without a search.
    // BLOCKED cells are counted too, so passing it proves nothing.
    if (board.CandyCount() < 2 * left) return false;
    const std::string key = board.Key();
    if (dead.count(key)) return false;
    if (maxBoards > 0 && visited >= maxBoards) gaveUp = true;
    if (gaveUp) return false;
    ++visited;
    const std::vector<Move> options = ConnectableMoves(board);
    for (const Move& move : options) {
      const int id = board.At(move.a);
      board.Set(move.a, Board::EMPTY);
      board.Set(move.b, Board::EMPTY);
      moves.push_back(move);
      choices.push_back(static_cast<int>(options.size()));
      if (Run(board, left - 1)) return true;
      moves.pop_back();
      choices.pop_back();
      board.Set(move.a, id);
      board.Set(move.b, id);
      // A search cut short has proved nothing about this board, so it must return before the board
      // is put in dead.
      if (gaveUp) return false;
    }
    dead.insert(key);
    return false;
  }
};

std::string LevelOf(const Game& game) {
  const engine::Scene* scene = game.GetGameObject()->GetScene();
  return scene ? scene->GetName() : game.GetGameObject()->GetName();
}

}  // namespace

std::vector<Move> ConnectableMoves(const Board& board) {
  std::vector<Move> moves;
  const int cells = board.Rows() * board.Columns();
  // Each pair comes up once, with a ahead of b in row-major order; on 5 columns, cell 7 is row 1,
  // column 2. With no columns cells is 0, so the division by Columns() is not reached.
  for (int i = 0; i < cells; ++i) {
    const Cell a{i / board.Columns(), i % board.Columns()};
    const int id = board.At(a);
    if (id < 0 || id == Board::BLOCKED) continue;
    for (int j = i + 1; j < cells; ++j) {
      const Cell b{j / board.Columns(), j % board.Columns()};
      if (board.At(b) == id && FindPath(board, a, b)) moves.push_back({a, b});
    }
  }
  return moves;
}

int SearchStats::FewestChoices() const { return choices.empty() ? 0 : *std::min_element(choices.begin(), choices.end()); }

double SearchStats::MeanChoices() const {
  if (choices.empty()) return 0;
  double sum = 0;
  for (int n : choices) sum += n;
  return sum / static_cast<double>(choices.size());
}

// An empty result means that no order exists only while stats.gaveUp is false; otherwise the limit
// ended the search first.
std::optional<std::vector<Move>> FindClearingOrder(const Board& start, int pairs, SearchStats& stats,
                                                   size_t maxBoards) {
  Search search;
  search.maxBoards = maxBoards;
  Board board = start;
  const bool found = search.Run(board, pairs);
  stats.gaveUp = search.gaveUp;
  stats.visited = search.visited;
  stats.deadEnds = search.dead.size();
  stats.length = found ? static_cast<int>(search.moves.size()) : 0;
  stats.choices = found ? search.choices : std::vector<int>{};
  if (!found) return std::nullopt;
  return search.moves;
}

std::optional<std::vector<Move>> FindClearingOrder(const Board& start, int pairs, size_t* visited) {
  SearchStats stats;
  std::optional<std::vector<Move>> order = FindClearingOrder(start, pairs, stats);
  if (visited) *visited = stats.visited;
  return order;
}

Board SolverBoard(const Game& game) {
  // Candies without a picture become BLOCKED and not EMPTY, because the game's own path test still
  // stops at them.
  Board board = game.GetBoardNumber();
  for (int row = 0; row < board.Rows(); ++row)
    for (int column = 0; column < board.Columns(); ++column) {
      const BoardItem* tile = game.GetBoardItem(row, column);
      if (board.At(row, column) >= 0 && (!tile || tile->GetCandyID() < 0)) board.Set(row, column, Board::BLOCKED);
    }
  return board;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // Named, not a temporary in the co_await: g++ 12 destroys the captures of
  // such a temporary twice.
  const engine::WaitUntil running{[ref] {
    Game* g = ref.Get();
    return !g || g->HasEnd() || g->IsRunning();
  }};
  co_await running;
  int misses = 0;  // taps not taken or not played as planned, over the whole level
  // The plan is kept across taps that something over the board took (the
  // level's intro dialog): the board has not changed, so searching again
  // would only find the same order.
  std::vector<Move> plan;
  size_t next = 0;
  Board expected;
  bool planned = false;
  for (;;) {
    // Yields a frame in each round; the break after a changed board does not wait for anything
    // itself.
    co_await engine::NextFrame{};
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (misses > tapTries) {
      platform::log::Warning("ConnectGame: the solver's taps on " + LevelOf(*g) + " go astray; it stops");
      co_return;
    }
    const Board now = SolverBoard(*g);
    if (!planned || next >= plan.size() || !(now == expected)) {
      std::optional<std::vector<Move>> found = FindClearingOrder(now, g->CompleteScore - g->GetScore());
      if (!found) {
        platform::log::Warning("ConnectGame: the solver finds no order of pairs that wins " + LevelOf(*g));
        co_return;
      }
      plan = std::move(*found);
      next = 0;
      expected = now;
      planned = true;
    }
    for (; next < plan.size(); ++next) {
      const Move move = plan[next];
      g = ref.Get();
      if (!g || g->HasEnd()) co_return;
      if (!(SolverBoard(*g) == expected)) {
        platform::log::Info("ConnectGame: the solver finds " + LevelOf(*g) + " not as planned; searching again");
        ++misses;
        planned = false;
        break;
      }
      // A tile left selected (a tap that landed, then one that did not) is let go first.
      if (const BoardItem* selected = g->GetCurrentBoard()) co_await TapCell(ref, {selected->GetX(), selected->GetY()});
      co_await TapCell(ref, move.a);
      g = ref.Get();
      if (!g || g->HasEnd()) co_return;
      if (g->GetCurrentBoard() != g->GetBoardItem(move.a)) {
        // Something over the board took the tap (the level's intro dialog).
        ++misses;
        // The break leaves plan, next and expected alone, so while the board stays the same the
        // next round repeats this pair without a search.
        co_await engine::WaitForSeconds{retryDelay};
        break;
      }
      co_await TapCell(ref, move.b);
      // Marked as cleared without looking; the next comparison with the real board shows whether
      // the second tap worked.
      expected.Set(move.a, Board::EMPTY);
      expected.Set(move.b, Board::EMPTY);
      if (pairPause > 0) co_await engine::WaitForSeconds{pairPause};
    }
  }
}

// Aims at the display because the collider that takes the tap sits inside it. The raw pointers are
// used only before the first wait, so the tile may go away while the tap is under way.
engine::Routine Solver::TapCell(engine::Ref<Game> ref, Cell cell) {
  const Game* game = ref.Get();
  const BoardItem* tile = game ? game->GetBoardItem(cell) : nullptr;
  if (!tile) co_return;
  const engine::GameObject* display = tile->spDisplay.Get();
  const engine::Transform* at = display ? display->GetTransform() : tile->GetTransform();
  co_await Tap(ScreenPoint(at->GetPosition()));
  // The release reaches the tile at the start of the next frame.
  co_await engine::NextFrame{};
}

}  // namespace ConnectGame

DW_REGISTER_COMPONENT(ConnectGame::Solver, "ConnectGame.Solver") {
  t.Field("pairPause", &ConnectGame::Solver::pairPause);
  t.Field("retryDelay", &ConnectGame::Solver::retryDelay);
  t.Field("tapTries", &ConnectGame::Solver::tapTries);
}
DW_REGISTER_SOLVER("Connect", ConnectGame::Solver);
