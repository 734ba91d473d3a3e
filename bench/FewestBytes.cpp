#include "FewestBytes.h"

#include "console/emulated/CControlEncoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

namespace {

// The limit follows from the state's key, where the set takes the lower 32 bits.
constexpr int mostChanges = 32;  // the changed cells are a 32-bit set
// The longest SGR that sets both colours ("ESC[97;104m"): a goal in other colours that costs
// more than the cheapest goal and this is never the cheaper way to end in those colours.
constexpr int longestSgr = 10;

// A blank shows no foreground, so comparisons and writes disregard its foreground; this lets
// blanks be drawn without an SGR that would change only the foreground.
bool Blank(const CVtScreen::CCell& cell)
{
    return cell.character == U' ';
}

// Whether writing the cell's character in these colours shows it as it is.
bool Writable(const CVtScreen::CCell& cell, int foreground, int background)
{
    return cell.written && cell.background == background && (Blank(cell) || cell.foreground == foreground);
}

// A node of the search. Two ways of arriving at equal values are interchangeable from there on, so
// only the cheaper one is kept.
struct CState {
    std::uint32_t changes;  // the cells still to change, by their index in the list of changes
    int x;                  // -1: unknown (after the last column)
    int y;
    int foreground;
    int background;

    // Packs the state without loss: changes in bits 0-31, then 8 bits each for x, y, foreground
    // and background. The +1 turns -1 into 0, so that a negative value does not spill into the
    // other fields. Each field has to fit in 8 bits, which limits the screen to 255 columns and
    // 256 rows.
    std::uint64_t Key() const
    {
        return changes | static_cast<std::uint64_t>(x + 1) << 32 | static_cast<std::uint64_t>(y) << 40 |
               static_cast<std::uint64_t>(foreground + 1) << 48 | static_cast<std::uint64_t>(background + 1) << 56;
    }
    static CState FromKey(std::uint64_t key)
    {
        return {static_cast<std::uint32_t>(key), static_cast<int>(key >> 32 & 0xFF) - 1, static_cast<int>(key >> 40 & 0xFF),
                static_cast<int>(key >> 48 & 0xFF) - 1, static_cast<int>(key >> 56 & 0xFF) - 1};
    }
};

// One step from a state: a character written, ECH, SGR, or the cheapest move to a cell.
struct CStep {
    enum class EKind : std::uint8_t { write, erase, colours, move } kind;
    int a = 0;  // erase: the count; colours: the foreground; move: x
    int b = 0;  // colours: the background; move: y
};

class CSearch {
public:
    CSearch(const CVtScreen& before, const CVtScreen& after)
        : from(before), to(after), columns(after.Columns()), rows(after.Rows())
    {
        changeOf.assign(static_cast<std::size_t>(columns * rows), -1);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const auto& was = from.At(x, y);
                const auto& will = to.At(x, y);
                // A cell not yet written in the old screen counts as a change even if it looks the
                // same.
                const bool same = was.written && was.character == will.character && was.background == will.background &&
                                  (Blank(will) || was.foreground == will.foreground);
                if (same)
                    continue;
                changeOf[Index(x, y)] = static_cast<int>(changes.size());
                changes.push_back({x, y});
            }
    }

    // Has to hold before Run, whose set has no bit for a change with index 32 or more.
    bool Searchable() const { return changes.size() <= mostChanges; }

    std::optional<CFewestBytes> Run(const std::map<CColours, int>& start)
    {
        // Shifting a 32-bit value by 32 is undefined, so the full set is spelled out. Three
        // changes give binary 111.
        const std::uint32_t all = changes.size() == mostChanges ? ~0u : (1u << changes.size()) - 1;
        // Each start colour becomes a root that already carries its cost, so a dearer start can
        // still win if its colours save more later.
        for (const auto& [colours, cost] : start)
            Push(CState{all, from.CursorX(), from.CursorY(), colours.first, colours.second}, cost, 0, {});
        CFewestBytes result;
        std::optional<int> cheapest;
        std::uint64_t cheapestKey = 0;
        while (!open.empty()) {
            const auto [estimate, cost, key] = open.top();
            open.pop();
            // Push leaves the older, dearer entry of a state in the queue, as a priority_queue
            // cannot change one; it is dropped here.
            if (cost != best[key])
                continue;  // reached more cheaply since
            // The search goes on past the first goal to collect the other end colours. Estimates
            // come out in rising order, so once one is beyond the margin the rest are too.
            if (cheapest && estimate > *cheapest + longestSgr)
                break;
            const CState state = CState::FromKey(key);
            // With no changes left the estimate equals the cost, so the first goal taken out is a
            // cheapest one.
            if (state.changes == 0 && state.x == to.CursorX() && state.y == to.CursorY()) {
                result.endCosts.emplace(CColours{state.foreground, state.background}, cost);
                if (!cheapest) {
                    cheapest = cost;
                    cheapestKey = key;
                }
                continue;
            }
            Expand(state, cost);
        }
        // The queue ran dry without a goal, as it does when `start` is empty.
        if (!cheapest)
            return std::nullopt;
        Trace(cheapestKey, result);
        return result;
    }

private:
    struct CChange {
        int x;
        int y;
    };
    // Ordered by estimate; with std::greater the queue hands out the smallest first.
    struct COpen {
        int estimate;
        int cost;
        std::uint64_t key;
        bool operator>(const COpen& other) const { return estimate > other.estimate; }
    };
    // How a state was reached most cheaply so far. For a root, `key` and `step` carry no meaning.
    struct CParent {
        std::uint64_t key;
        CStep step;
        bool root;
    };

    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * columns + x); }
    const CVtScreen::CCell& Target(int x, int y) const { return to.At(x, y); }
    // What the cell shows in the state: as before while it is still to change.
    const CVtScreen::CCell& Shown(const CState& state, int x, int y) const
    {
        const int change = changeOf[Index(x, y)];
        return change >= 0 && (state.changes >> change & 1) != 0 ? from.At(x, y) : to.At(x, y);
    }

    // A lower bound of what the changes left cost: each character's bytes, a byte for the
    // blanks, and an SGR where some cell cannot be drawn in the colours in force.
    int Estimate(const CState& state) const
    {
        int estimate = 0;
        bool blanks = false;
        bool otherColours = false;
        for (std::uint32_t left = state.changes; left != 0; left &= left - 1) {
            const CChange& change = changes[static_cast<std::size_t>(std::countr_zero(left))];
            const auto& target = Target(change.x, change.y);
            if (Blank(target))
                blanks = true;
            else
                estimate += CControlEncoder::Character(target.character);
            otherColours = otherColours || !Writable(target, state.foreground, state.background);
        }
        return estimate + (blanks ? 1 : 0) + (otherColours ? 5 : 0);
    }

    // Keeps a state only if it is new or now cheaper. `best` and `parents` change together, so
    // that the path traced back is the one whose cost was recorded.
    void Push(const CState& state, int cost, std::uint64_t parent, CStep step, bool root = true)
    {
        const std::uint64_t key = state.Key();
        const auto known = best.find(key);
        if (known != best.end() && known->second <= cost)
            return;
        best[key] = cost;
        parents[key] = {parent, step, root};
        open.push({cost + Estimate(state), cost, key});
    }

    // Tries each useful step on a copy of the state, without producing bytes; a negative cost from
    // Apply discards the step.
    void Expand(const CState& state, int cost)
    {
        const std::uint64_t key = state.Key();
        auto step = [&](const CStep& what) {
            CState next = state;
            const int bytes = Apply(next, what, nullptr);
            if (bytes >= 0)
                Push(next, cost + bytes, key, what, false);
        };
        step({CStep::EKind::write});
        // ECH clears in the background in force, so the run grows only over cells that end blank
        // in that background. Unchanged blanks may lie in between. With the cursor at 10 and the
        // only change at 12, Apply rejects counts 1 and 2 and accepts 3, for 4 bytes.
        if (state.x >= 0)
            for (int count = 1; state.x + count <= columns; ++count) {
                const auto& target = Target(state.x + count - 1, state.y);
                if (!Blank(target) || target.background != state.background)
                    break;
                step({CStep::EKind::erase, count});
            }
        std::vector<CColours> colours;
        std::vector<int> moveRows;
        for (std::uint32_t left = state.changes; left != 0; left &= left - 1) {
            const CChange& change = changes[static_cast<std::size_t>(std::countr_zero(left))];
            const auto& target = Target(change.x, change.y);
            // A blank takes any foreground, so it asks to keep the current one and costs at most a
            // background change.
            const CColours wanted{Blank(target) ? state.foreground : target.foreground, target.background};
            if (wanted != CColours{state.foreground, state.background} &&
                std::find(colours.begin(), colours.end(), wanted) == colours.end())
                colours.push_back(wanted);
            step({CStep::EKind::move, change.x, change.y});
            if (std::find(moveRows.begin(), moveRows.end(), change.y) == moveRows.end())
                moveRows.push_back(change.y);
        }
        for (const CColours& wanted : colours)
            step({CStep::EKind::colours, wanted.first, wanted.second});
        // An erase may start left of the first cell it changes, where the cursor gets to more
        // cheaply: the first column, or the column the cursor is in.
        for (int y : moveRows) {
            step({CStep::EKind::move, 0, y});
            if (state.x >= 0)
                step({CStep::EKind::move, state.x, y});
        }
        // The final cursor position matters only once all cells are done; before that this move
        // would gain nothing.
        if (state.changes == 0)
            step({CStep::EKind::move, to.CursorX(), to.CursorY()});
    }

    // Applies a step to the state; the bytes it costs, or -1 where it does nothing useful.
    // `bytes`, where given, receives them.
    int Apply(CState& state, const CStep& step, std::string* bytes) const
    {
        switch (step.kind) {
        case CStep::EKind::write: {
            if (state.x < 0)
                return -1;
            const int change = changeOf[Index(state.x, state.y)];
            const auto& target = Target(state.x, state.y);
            if (change < 0 || (state.changes >> change & 1) == 0 || !Writable(target, state.foreground, state.background))
                return -1;
            state.changes &= ~(1u << change);
            state.x = state.x + 1 < columns ? state.x + 1 : -1;
            return CControlEncoder::Character(target.character, bytes);
        }
        case CStep::EKind::erase: {
            const int last = changeOf[Index(state.x + step.a - 1, state.y)];
            if (last < 0 || (state.changes >> last & 1) == 0)
                return -1;
            for (int x = state.x; x < state.x + step.a; ++x)
                if (const int change = changeOf[Index(x, state.y)]; change >= 0)
                    state.changes &= ~(1u << change);
            return CControlEncoder::Erase(step.a, bytes);
        }
        case CStep::EKind::colours: {
            const int cost = CControlEncoder::Colours(false, step.a != state.foreground ? step.a : CControlEncoder::unchanged,
                                                      step.b != state.background ? step.b : CControlEncoder::unchanged, bytes);
            state.foreground = step.a;
            state.background = step.b;
            return cost;
        }
        case CStep::EKind::move:
            if (step.a == state.x && step.b == state.y)
                return -1;
            const int cost = Move(state, step.a, step.b, bytes);
            state.x = step.a;
            state.y = step.b;
            return cost;
        }
        return -1;
    }

    // The cells from `from` up to `x` written again as they are, in the colours in force;
    // -1 where one of them would look different.
    int RewriteCost(const CState& state, int fromX, int x, int y, std::string* bytes) const
    {
        int cost = 0;
        for (int i = fromX; i < x; ++i) {
            const auto& shown = Shown(state, i, y);
            if (!Writable(shown, state.foreground, state.background))
                return -1;
            cost += CControlEncoder::Character(shown.character, bytes);
        }
        return cost;
    }

    // The cheapest of the horizontal moves within row y: the controls, or to the right the cells
    // in between written again.
    int Horizontal(const CState& state, int fromX, int x, int y, std::string* bytes) const
    {
        const int control = CControlEncoder::Horizontal(fromX, x);
        if (x > fromX) {
            const int rewrite = RewriteCost(state, fromX, x, y, nullptr);
            if (rewrite >= 0 && rewrite < control)
                return RewriteCost(state, fromX, x, y, bytes);
        }
        return CControlEncoder::Horizontal(fromX, x, bytes);
    }

    // The cheapest move of the cursor to (x, y): an absolute position, possibly left of the
    // cell with the cells in between written again; or a vertical move and a horizontal one
    // from the cursor's column or, after CR, from the first.
    int Move(const CState& state, int x, int y, std::string* bytes) const
    {
        int cheapest = -1;
        std::string cheapestBytes;
        auto consider = [&](int cost, auto emit) {
            if (cost >= 0 && (cheapest < 0 || cost < cheapest)) {
                cheapest = cost;
                if (bytes != nullptr) {
                    cheapestBytes.clear();
                    emit(cheapestBytes);
                }
            }
        };
        for (int start = std::max(0, x - 4); start <= x; ++start) {
            const int rewrite = RewriteCost(state, start, x, y, nullptr);
            if (rewrite >= 0)
                consider(CControlEncoder::Position(start, y) + rewrite, [&](std::string& out) {
                    CControlEncoder::Position(start, y, &out);
                    RewriteCost(state, start, x, y, &out);
                });
        }
        const int vertical = CControlEncoder::Vertical(state.y, y);
        if (state.x >= 0)
            consider(vertical + Horizontal(state, state.x, x, y, nullptr), [&](std::string& out) {
                CControlEncoder::Vertical(state.y, y, &out);
                Horizontal(state, state.x, x, y, &out);
            });
        consider(vertical + CControlEncoder::CarriageReturn() + Horizontal(state, 0, x, y, nullptr), [&](std::string& out) {
            CControlEncoder::Vertical(state.y, y, &out);
            CControlEncoder::CarriageReturn(&out);
            Horizontal(state, 0, x, y, &out);
        });
        if (bytes != nullptr)
            *bytes += cheapestBytes;
        return cheapest;
    }

    // Follows the parents from the goal back to a root, then replays the steps forwards from it.
    // The length of the bytes is the goal's cost less what `start` had already charged for the
    // root's colours.
    void Trace(std::uint64_t key, CFewestBytes& result) const
    {
        std::vector<std::uint64_t> path{key};
        while (!parents.at(path.back()).root)
            path.push_back(parents.at(path.back()).key);
        std::reverse(path.begin(), path.end());
        CState state = CState::FromKey(path.front());
        result.startColours = {state.foreground, state.background};
        for (std::size_t i = 1; i < path.size(); ++i)
            Apply(state, parents.at(path[i]).step, &result.bytes);
    }

    // References, so both screens have to outlive the search.
    const CVtScreen& from;
    const CVtScreen& to;
    int columns;
    int rows;
    std::vector<CChange> changes;
    std::vector<int> changeOf;  // by cell: its index in `changes`, -1 where it stays
    std::priority_queue<COpen, std::vector<COpen>, std::greater<>> open;
    std::unordered_map<std::uint64_t, int> best;
    std::unordered_map<std::uint64_t, CParent> parents;
};

}  // namespace

// If no cell changes, the search still runs and yields just the cursor move, or no bytes if the
// cursor is already in place.
std::optional<CFewestBytes> SearchFewestBytes(const CVtScreen& from, const CVtScreen& to, const std::map<CColours, int>& start)
{
    CSearch search(from, to);
    if (!search.Searchable())
        return std::nullopt;
    return search.Run(start);
}
