#include "alignment/AlignmentDp.h"

#include "alignment/AlignmentErrors.h"
#include "language/AlignmentLanguagePack.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double tieTolerance = 1e-12;
constexpr int checkpointStride = 64;
constexpr int maxAlternatives = 10;
constexpr double unknownPrice = std::numeric_limits<double>::quiet_NaN();
constexpr double noLimit = std::numeric_limits<double>::infinity();
// How far above the leading candidates a cell is still expanded: far beyond the tie
// tolerance and the rounding of any sum, so no cell a leading candidate depends on is cut.
constexpr double leadingMargin = 1e-6;
// The pair-price table: a column per heard token, a row per reading token; it starts
// afresh when either runs out.
constexpr int priceColumns = 256;
constexpr int maxPriceRows = 2048;

const QString unitIntervalMessage = QStringLiteral("must be finite and in [0, 1].");

double checkedPrice(const char *name, double price)
{
    if (!std::isfinite(price) || price < 0.0 || price > 1.0)
        throw AlignmentArgumentError(QString::fromLatin1(name), unitIntervalMessage, QString::number(price, 'g', 17));
    return price;
}

QString describeRequest(const AlignmentDpRequest &r)
{
    return QStringLiteral("AlignmentDpRequest(units: %1, tokens: %2, windowStart: %3, windowEnd: %4, mode: %5, "
                          "anchorUnit: %6, budgetMicros: %7)")
        .arg(r.units.size())
        .arg(r.tokens.size())
        .arg(r.windowStart)
        .arg(r.windowEnd)
        .arg(alignmentModeName(r.mode))
        .arg(r.anchorUnit ? QString::number(*r.anchorUnit) : QStringLiteral("none"))
        .arg(r.budgetMicros);
}

bool sameTokens(const QList<AlignmentToken> &a, const QList<AlignmentToken> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].surface != b[i].surface)
            return false;
    }
    return true;
}

// A slot of a row. Its chain node is made only when the cell is expanded: until then
// the cell holds the chain it extends and its last step, since most cells are replaced
// by a cheaper candidate before that.
struct Cell {
    double cost = 0.0;
    int startUnit = 0;
    int chain = -1;   // node index, -1 for the empty chain; while pending, the chain `step` extends
    unsigned row = 0; // the row stamp it was filled under: older cells count as empty
    bool pending = false;
    AlignmentStep step;
};

// What an expansion needs of its cell.
struct Source {
    double cost = 0.0;
    int startUnit = 0;
    int chain = -1;
};

// A step chain node. `jump` is a skew-binary ancestor pointer (its target's length
// depends only on this node's length), so finding where two chains part takes
// logarithmic time instead of a walk over their shared history.
// `base` is the node of the chain's last read (-1: none) and the steps after it, all
// inserts and skips, are `inserts` inserts followed by `skips` skips (`inserts` -1:
// in some other order). Most ties are two such tails of the same base.
struct ChainNode {
    int previous = -1;
    int jump = -1;
    int length = 0;
    int base = -1;
    int inserts = 0;
    int skips = 0;
    AlignmentStep step;
};

// A run of equal steps in the tail after a chain's last read, ranked as compareAlignmentSteps
// ranks steps taken from the same place: a read first, then an insert, then a skip.
struct TailRun {
    int rank = 0;
    int count = 0;
};

// Orders two tails run by run; a tail that is a prefix of the other is lower.
int compareTails(const TailRun *a, int aRuns, const TailRun *b, int bRuns)
{
    int i = 0;
    int j = 0;
    int aLeft = aRuns > 0 ? a[0].count : 0;
    int bLeft = bRuns > 0 ? b[0].count : 0;
    for (;;) {
        while (i < aRuns && aLeft == 0 && ++i < aRuns)
            aLeft = a[i].count;
        while (j < bRuns && bLeft == 0 && ++j < bRuns)
            bLeft = b[j].count;
        const bool aDone = i >= aRuns;
        const bool bDone = j >= bRuns;
        if (aDone || bDone)
            return aDone && bDone ? 0 : (aDone ? -1 : 1);
        if (a[i].rank != b[j].rank)
            return a[i].rank < b[j].rank ? -1 : 1;
        const int common = std::min(aLeft, bLeft);
        aLeft -= common;
        bLeft -= common;
    }
}

} // namespace

struct AlignmentDpWorkspace::Impl {
    // Interned reading tokens of the unit list this workspace serves.
    // A shared copy: while it is held, no other list can be given the same storage, so the
    // storage's address names the list.
    QList<ScriptUnit> units;
    bool unitsBound = false;
    const AlignmentLanguagePack *pack = nullptr;
    QHash<QString, int> idOfToken;
    std::vector<int> unitFirstAlt;  // per unit: index into altFirstToken, -1 until interned
    std::vector<int> altFirstToken; // per alternative: index into tokenIds
    std::vector<int> tokenIds;

    // Pair prices, kept across hypotheses: consecutive ones hear mostly the same words
    // near the same units.
    QHash<QString, int> columnOfHeard;
    std::vector<int> rowOfId;
    int priceRows = 0;
    size_t rowWidth = priceColumns;
    std::vector<double> pairPrices; // row * rowWidth + column

    // The current hypothesis tokens.
    QList<AlignmentToken> tokens;
    bool tokensValid = false;
    std::vector<int> columns; // per token
    std::vector<double> insertPrices;

    // Per-run buffers. A row is emptied by moving on its stamp.
    std::vector<Cell> current;
    std::vector<Cell> next;
    unsigned currentRow = 0;
    unsigned nextRow = 0;
    double limit = noLimit; // offers dearer than this are dropped
    std::vector<ChainNode> nodes;
    std::vector<AlignmentStep> suffixA;
    std::vector<AlignmentStep> suffixB;
    std::vector<AlignmentDpCandidate> candidates;
    // Leading runs: the cheapest candidate so far and the first two after it in order that are
    // neither skip extensions of it nor of each other (indices into candidates, -1: none).
    int leader = -1;
    int second = -1;
    int third = -1;
    double exactUpTo = noLimit;

    // Prices of reading whole alternatives at each token position, kept for the current
    // tokens: the searches of one observation read mostly the same units.
    unsigned tokensStamp = 0;
    size_t readWidth = 0;            // token count + 1
    std::vector<unsigned> altStamps; // per interned alternative: tokensStamp when its row was made
    std::vector<size_t> altRows;     // per interned alternative: its row's offset in readPrices
    std::vector<double> readPrices;

    void bind(const AlignmentDpRequest &request, const AlignmentLanguagePack &p)
    {
        if (!unitsBound || units.constData() != request.units.constData() || units.size() != request.units.size() ||
            pack != &p) {
            units = request.units;
            unitsBound = true;
            pack = &p;
            idOfToken.clear();
            unitFirstAlt.assign(size_t(units.size()), -1);
            altFirstToken.clear();
            tokenIds.clear();
            rowOfId.clear();
            altStamps.clear();
            altRows.clear();
            clearPrices();
            tokensValid = false;
        }
        if (!tokensValid || !sameTokens(tokens, request.tokens)) {
            tokens = request.tokens;
            tokensValid = true;
            QStringList keys;
            qsizetype added = 0;
            for (const AlignmentToken &token : tokens) {
                keys.append(heardKey(token));
                added += !columnOfHeard.contains(keys.last());
            }
            // Bounds the memory of a long session; prices are worked out again as needed.
            if (size_t(columnOfHeard.size() + added) > rowWidth || priceRows >= maxPriceRows) {
                clearPrices();
                rowWidth = std::max<size_t>(priceColumns, size_t(keys.size()));
            }
            columns.clear();
            for (const QString &key : keys) {
                auto it = columnOfHeard.constFind(key);
                if (it == columnOfHeard.constEnd())
                    it = columnOfHeard.insert(key, int(columnOfHeard.size()));
                columns.push_back(it.value());
            }
            insertPrices.assign(size_t(tokens.size()), unknownPrice);
            ++tokensStamp;
            readWidth = size_t(tokens.size()) + 1;
            readPrices.clear();
        }
    }

    // Offset in readPrices of the row of an interned alternative for the current tokens.
    size_t readRow(int alternative)
    {
        if (altStamps[size_t(alternative)] != tokensStamp) {
            altStamps[size_t(alternative)] = tokensStamp;
            altRows[size_t(alternative)] = readPrices.size();
            readPrices.resize(readPrices.size() + readWidth, unknownPrice);
        }
        return altRows[size_t(alternative)];
    }

    int internToken(const ReadingToken &token)
    {
        QString key;
        key.reserve(token.value.size() + (token.sourceText ? token.sourceText->size() : 0) + 3);
        key += QChar(u'0' + int(token.kind));
        key += token.value;
        key += QChar(u'\x1f');
        if (token.sourceText) {
            key += QChar(u'1');
            key += *token.sourceText;
        }
        auto it = idOfToken.constFind(key);
        if (it != idOfToken.constEnd())
            return it.value();
        const int id = int(idOfToken.size());
        idOfToken.insert(key, id);
        rowOfId.push_back(-1);
        return id;
    }

    static QString heardKey(const AlignmentToken &token)
    {
        QString key;
        key.reserve(token.key.size() + (token.surface ? token.surface->size() : 0) + 3);
        key += QChar(u'0' + int(token.kind));
        key += token.key;
        key += QChar(u'\x1f');
        if (token.surface) {
            key += QChar(u'1');
            key += *token.surface;
        }
        return key;
    }

    void clearPrices()
    {
        columnOfHeard.clear();
        std::fill(rowOfId.begin(), rowOfId.end(), -1);
        priceRows = 0;
        pairPrices.clear();
    }

    // Index of the unit's first alternative in altFirstToken.
    int internUnit(const ScriptUnit &unit, int position)
    {
        int &first = unitFirstAlt[size_t(position)];
        if (first >= 0)
            return first;
        first = int(altFirstToken.size());
        for (const Reading &alternative : unit.alternatives) {
            altFirstToken.push_back(int(tokenIds.size()));
            for (const ReadingToken &token : alternative)
                tokenIds.push_back(internToken(token));
        }
        altStamps.resize(altFirstToken.size(), 0);
        altRows.resize(altFirstToken.size(), 0);
        return first;
    }

    double pairPrice(int id, int t, const ReadingToken &reading)
    {
        int &row = rowOfId[size_t(id)];
        if (row < 0) {
            row = priceRows++;
            pairPrices.resize(pairPrices.size() + rowWidth, unknownPrice);
        }
        double &price = pairPrices[size_t(row) * rowWidth + size_t(columns[size_t(t)])];
        if (std::isnan(price))
            price = checkedPrice("pairDistance", pack->substitutionCost(reading, tokens[t]));
        return price;
    }

    double insertPrice(int t)
    {
        double &price = insertPrices[size_t(t)];
        if (std::isnan(price))
            price = checkedPrice("insertionCost", pack->insertionCost(tokens[t]));
        return price;
    }

    int lengthOf(int node) const { return node < 0 ? 0 : nodes[size_t(node)].length; }
    int jumpOf(int node) const { return node < 0 ? -1 : nodes[size_t(node)].jump; }
    int previousOf(int node) const { return node < 0 ? -1 : nodes[size_t(node)].previous; }

    struct Tail {
        int base = -1;
        int inserts = 0;
        int skips = 0;
    };
    static constexpr int unsharedBase = -2; // the base of a chain that ends in a read not yet made a node

    Tail tailOf(int chain) const
    {
        if (chain < 0)
            return Tail{};
        const ChainNode &node = nodes[size_t(chain)];
        return Tail{node.base, node.inserts, node.skips};
    }

    // The tail of `chain` extended by `step`; a read starts a new base, `readBase`.
    static Tail extendedTail(Tail tail, const AlignmentStep &step, int readBase)
    {
        if (isReadOp(step.op))
            return Tail{readBase, 0, 0};
        if (step.op == AlignmentOp::skip)
            ++tail.skips;
        else if (tail.inserts >= 0)
            tail.inserts = tail.skips == 0 ? tail.inserts + 1 : -1;
        return tail;
    }

    int appendNode(int previous, const AlignmentStep &step)
    {
        int jump = previous;
        const int j = jumpOf(previous);
        if (previous >= 0 && j >= 0 && lengthOf(previous) - lengthOf(j) == lengthOf(j) - lengthOf(jumpOf(j)))
            jump = jumpOf(j);
        const int index = int(nodes.size());
        const Tail tail = extendedTail(tailOf(previous), step, index);
        nodes.push_back(ChainNode{previous, jump, lengthOf(previous) + 1, tail.base, tail.inserts, tail.skips, step});
        return index;
    }

    // compareChains of `source` extended by `step` against `occupant` when both are the
    // same base followed by inserts before skips; `undecided` otherwise. The chains share
    // the base, so where they part both steps start at the same unit and token, and the
    // kind of step alone orders them.
    static constexpr int undecided = 2;
    int tailComparison(int source, const AlignmentStep &step, int parent, const AlignmentStep &last) const
    {
        const Tail s = tailOf(source);
        const Tail o = extendedTail(tailOf(parent), last, unsharedBase);
        if (s.base != o.base || s.inserts < 0 || o.inserts < 0)
            return undecided;
        const TailRun candidate[] = {{2, s.inserts}, {3, s.skips}, {alignmentOpRank(step.op), 1}};
        const TailRun held[] = {{2, o.inserts}, {3, o.skips}};
        return compareTails(candidate, 3, held, 2);
    }

    int ancestorAt(int node, int length) const
    {
        while (lengthOf(node) > length)
            node = lengthOf(jumpOf(node)) >= length ? jumpOf(node) : previousOf(node);
        return node;
    }

    // compareStepChains: the sequences compared from their first steps on.
    int compareChains(int a, int b)
    {
        if (a == b)
            return 0;
        const int la = lengthOf(a);
        const int lb = lengthOf(b);
        const int x = ancestorAt(a, std::min(la, lb));
        const int y = ancestorAt(b, std::min(la, lb));
        if (x == y) // one chain is a prefix of the other
            return la < lb ? -1 : 1;
        // x and y have equal length; climb to the children of their common ancestor.
        int ca = x;
        int cb = y;
        while (previousOf(ca) != previousOf(cb)) {
            if (jumpOf(ca) != jumpOf(cb)) {
                ca = jumpOf(ca);
                cb = jumpOf(cb);
            } else {
                ca = previousOf(ca);
                cb = previousOf(cb);
            }
        }
        if (int c = compareAlignmentSteps(nodes[size_t(ca)].step, nodes[size_t(cb)].step))
            return c;
        // Equal steps where the chains part: two reading alternatives gave the same
        // step. Usually these are the chain ends themselves; otherwise compare in full.
        const int c = ca == x ? 0 : compareChainsSlowly(x, y);
        if (c)
            return c;
        return la < lb ? -1 : (la > lb ? 1 : 0);
    }

    int compareChainsSlowly(int a, int b)
    {
        suffixA.clear();
        suffixB.clear();
        for (; a >= 0; a = previousOf(a))
            suffixA.push_back(nodes[size_t(a)].step);
        for (; b >= 0; b = previousOf(b))
            suffixB.push_back(nodes[size_t(b)].step);
        for (auto ia = suffixA.rbegin(), ib = suffixB.rbegin(); ia != suffixA.rend() && ib != suffixB.rend();
             ++ia, ++ib) {
            if (int c = compareAlignmentSteps(*ia, *ib))
                return c;
        }
        return 0;
    }

    void offer(std::vector<Cell> &row, unsigned stamp, int slot, const Source &source, const AlignmentStep &step)
    {
        const double cost = source.cost + step.cost;
        if (cost > limit)
            return;
        Cell &occupant = row[size_t(slot)];
        if (occupant.row == stamp && !(cost < occupant.cost - tieTolerance)) {
            if (std::abs(cost - occupant.cost) > tieTolerance || source.startUnit > occupant.startUnit)
                return;
            if (source.startUnit == occupant.startUnit && !winsTie(source.chain, step, occupant))
                return;
        }
        occupant = Cell{cost, source.startUnit, source.chain, stamp, true, step};
    }

    // Whether `source` extended by `step` orders before the chain of `occupant`, both from
    // the same start: compareStepChains, decided where it is cheap.
    bool winsTie(int source, const AlignmentStep &step, const Cell &occupant)
    {
        if (!occupant.pending) {
            if (occupant.chain < 0)
                return false; // the empty chain orders first
            const int node = appendNode(source, step);
            const bool wins = compareChains(node, occupant.chain) < 0;
            nodes.pop_back(); // nothing points at it
            return wins;
        }
        const int parent = occupant.chain;
        const AlignmentStep &last = occupant.step;
        if (parent == source) // the same cell: the steps decide; an equal step is the same chain
            return compareAlignmentSteps(step, last) < 0;
        const int tail = tailComparison(source, step, parent, last);
        if (tail != undecided)
            return tail < 0;
        // Most other ties are two orders of the same steps that part one step back.
        if (const int c = partingComparison(source, parent))
            return c < 0;
        const int held = appendNode(parent, last);
        const int node = appendNode(source, step);
        const bool wins = compareChains(node, held) < 0;
        nodes.pop_back(); // nothing points at either
        nodes.pop_back();
        return wins;
    }

    // compareChains of `source` extended by a step against `parent` extended by another
    // when the two part at the step before; 0 when that does not decide.
    int partingComparison(int source, int parent) const
    {
        if (source < 0 || parent < 0 || lengthOf(source) != lengthOf(parent) ||
            previousOf(source) != previousOf(parent))
            return 0;
        return compareAlignmentSteps(nodes[size_t(source)].step, nodes[size_t(parent)].step);
    }

    // A fresh start (cost 0, nothing read, empty chain) at the row's first slot. An
    // occupant within the tolerance began at an earlier unit and so keeps the slot.
    void offerSeed(int startUnit)
    {
        Cell &occupant = current[0];
        if (occupant.row != currentRow || 0.0 < occupant.cost - tieTolerance)
            occupant = Cell{0.0, startUnit, -1, currentRow, false, AlignmentStep{}};
    }

    // Takes the run's newest candidate (it ends after all others) into the leading three.
    void rankLeading()
    {
        const int y = int(candidates.size()) - 1;
        const AlignmentDpCandidate &c = candidates[size_t(y)];
        auto before = [&](int other) {
            const AlignmentDpCandidate &o = candidates[size_t(other)];
            return c.cost != o.cost ? c.cost < o.cost : c.startUnit < o.startUnit;
        };
        // Nothing found earlier extends the newest one, which ends last.
        if (leader < 0 || before(leader)) {
            third = second;
            second = leader;
            leader = y;
        } else if (second < 0 || before(second)) {
            if (!extendsBySkips(c, candidates[size_t(leader)])) {
                third = second;
                second = y;
            }
        } else if ((third < 0 || before(third)) && !extendsBySkips(c, candidates[size_t(leader)]) &&
                   !extendsBySkips(c, candidates[size_t(second)])) {
            third = y;
        }
    }

    bool extendsBySkips(const AlignmentDpCandidate &path, const AlignmentDpCandidate &of)
    {
        if (path.startUnit != of.startUnit)
            return false;
        const int shared = lengthOf(of.chain);
        if (lengthOf(path.chain) <= shared)
            return false;
        int node = path.chain;
        for (; lengthOf(node) > shared; node = previousOf(node)) {
            if (nodes[size_t(node)].step.op != AlignmentOp::skip)
                return false;
        }
        return compareChains(node, of.chain) == 0;
    }

    QList<AlignmentStep> stepsOf(int chain) const
    {
        QList<AlignmentStep> steps;
        if (chain < 0)
            return steps;
        steps.resize(nodes[size_t(chain)].length);
        for (int node = chain, i = int(steps.size()) - 1; node >= 0; node = nodes[size_t(node)].previous, --i)
            steps[i] = nodes[size_t(node)].step;
        return steps;
    }
};

AlignmentDpWorkspace::AlignmentDpWorkspace() : m_impl(std::make_unique<Impl>()) {}
AlignmentDpWorkspace::~AlignmentDpWorkspace() = default;

AlignmentBudgetExceeded::AlignmentBudgetExceeded(qint64 budget, qint64 elapsed, QString stageName,
                                                 std::optional<int> windowUnitCount, std::optional<int> tokenCount,
                                                 std::optional<int> hypotheses, std::optional<int> completedWindows)
    : budgetMicros(budget), elapsedMicros(elapsed), stage(std::move(stageName)), windowUnits(windowUnitCount),
      tokens(tokenCount), hypothesisCount(hypotheses), completedCandidateWindows(completedWindows)
{
    m_what = text().toStdString();
}

QString AlignmentBudgetExceeded::text() const
{
    QStringList parts;
    parts << QStringLiteral("stage: ") + stage;
    parts << QStringLiteral("elapsed: %1us").arg(elapsedMicros);
    if (windowUnits)
        parts << QStringLiteral("windowUnits: %1").arg(*windowUnits);
    if (tokens)
        parts << QStringLiteral("tokens: %1").arg(*tokens);
    return QStringLiteral("Alignment DP exceeded %1us budget (%2).")
        .arg(budgetMicros)
        .arg(parts.join(QStringLiteral(", ")));
}

const char *AlignmentBudgetExceeded::what() const noexcept
{
    return m_what.c_str();
}

void validateDpUnits(const AlignmentDpRequest &request)
{
    for (int position = request.windowStart; position < request.windowEnd; ++position) {
        const ScriptUnit &unit = request.units[position];
        if (unit.index != position)
            throw AlignmentArgumentError(QStringLiteral("scriptUnitIndex"),
                                         QStringLiteral("must equal its position in the linear script tape."),
                                         QString::number(unit.index));
        if (!std::isfinite(unit.weight) || unit.weight <= 0.0 || unit.weight > 1.0)
            throw AlignmentArgumentError(QStringLiteral("informationWeight"),
                                         QStringLiteral("must be finite and in (0, 1]."),
                                         QString::number(unit.weight, 'g', 17));
        bool bounded = !unit.alternatives.isEmpty() && unit.alternatives.size() <= maxAlternatives;
        for (const Reading &alternative : unit.alternatives)
            bounded = bounded && !alternative.isEmpty() && alternative.size() <= maxReadingTokens;
        if (!bounded)
            throw AlignmentArgumentError(QStringLiteral("units"),
                                         QStringLiteral("each unit must have bounded, non-empty reading alternatives."),
                                         describeScriptUnit(unit));
    }
}

AlignmentPath AlignmentDpWorkspace::path(const AlignmentDpCandidate &candidate) const
{
    return AlignmentPath{candidate.startUnit, candidate.endUnit, candidate.cost, m_impl->stepsOf(candidate.chain)};
}

bool AlignmentDpWorkspace::extendsBySkips(const AlignmentDpCandidate &path, const AlignmentDpCandidate &of)
{
    return m_impl->extendsBySkips(path, of);
}

QList<AlignmentPath> runAlignmentDp(const AlignmentDpRequest &request, const AlignmentLanguagePack &pack,
                                    const Clock &clock, AlignmentDpWorkspace *workspace)
{
    std::unique_ptr<AlignmentDpWorkspace> ownWorkspace;
    if (!workspace) {
        ownWorkspace = std::make_unique<AlignmentDpWorkspace>();
        workspace = ownWorkspace.get();
    }
    QList<AlignmentPath> paths;
    for (const AlignmentDpCandidate &candidate : runAlignmentDpCandidates(request, pack, clock, *workspace))
        paths.append(workspace->path(candidate));
    return paths;
}

double AlignmentDpWorkspace::exactUpTo() const
{
    return m_impl->exactUpTo;
}

const std::vector<AlignmentDpCandidate> &runAlignmentDpCandidates(const AlignmentDpRequest &request,
                                                                  const AlignmentLanguagePack &pack, const Clock &clock,
                                                                  AlignmentDpWorkspace &workspace, bool leadingOnly)
{
    AlignmentDpWorkspace::Impl &ws = workspace.impl();
    ws.candidates.clear();
    ws.leader = ws.second = ws.third = -1;
    ws.exactUpTo = noLimit;
    const int unitCount = int(request.units.size());
    if (request.windowStart < 0 || request.windowEnd < request.windowStart || request.windowEnd > unitCount ||
        request.budgetMicros <= 0 ||
        (request.anchorUnit && (*request.anchorUnit < request.windowStart || *request.anchorUnit >= request.windowEnd)))
        throw AlignmentArgumentError(QStringLiteral("request"),
                                     QStringLiteral("script window and tracking anchor must be within units."),
                                     describeRequest(request));
    validateDpUnits(request);
    if (request.tokens.isEmpty() || request.windowEnd == request.windowStart)
        return ws.candidates;
    ws.bind(request, pack);

    const int T = int(request.tokens.size());
    const int W = request.windowEnd - request.windowStart;
    const int seed = request.anchorUnit.value_or(request.windowStart);
    const bool reanchor = request.mode == AlignmentMode::reanchor;
    const bool partialAnchor = request.mode == AlignmentMode::tracking && request.allowPartialAnchorRead;
    const QString stage = alignmentModeName(request.mode);

    const size_t rowSize = size_t(2 * (T + 1));
    if (ws.nextRow > std::numeric_limits<unsigned>::max() - unsigned(W) - 4)
        ws.nextRow = 0;
    if (ws.nextRow == 0 || ws.current.size() != rowSize) {
        ws.current.assign(rowSize, Cell{});
        ws.next.assign(rowSize, Cell{});
    }
    ws.currentRow = ws.nextRow + 1;
    ws.nextRow = ws.currentRow + 1;
    ws.nodes.clear();

    const qint64 startMicros = clock.monotonicMicros();
    qint64 passes = 0;
    auto checkpoint = [&] {
        if (passes % checkpointStride == 0) {
            const qint64 elapsed = clock.monotonicMicros() - startMicros;
            if (elapsed > request.budgetMicros)
                throw AlignmentBudgetExceeded(request.budgetMicros, elapsed, stage, W, T);
        }
        ++passes;
    };
    checkpoint();

    // Costs only grow along a path, so a cell dearer than three candidates that are not
    // skip extensions of one another can lead to none that the searches pick.
    ws.limit = noLimit;
    for (int r = 0; r <= W; ++r) {
        const int p = request.windowStart + r;
        checkpoint();
        if (p < request.windowEnd && (reanchor || p == seed))
            ws.offerSeed(p);

        const ScriptUnit *unit = p < request.windowEnd ? &request.units[p] : nullptr;
        double skipPrice = unknownPrice;
        struct AlternativeRead {
            const Reading *reading;
            const int *ids;
            size_t pricesRow;
        };
        AlternativeRead reads[maxAlternatives] = {};
        const int alternatives = unit ? int(unit->alternatives.size()) : 0;
        if (unit) {
            const int firstAlt = ws.internUnit(*unit, p);
            for (int a = 0; a < alternatives; ++a)
                reads[a] =
                    AlternativeRead{&unit->alternatives[a], ws.tokenIds.data() + ws.altFirstToken[size_t(firstAlt + a)],
                                    ws.readRow(firstAlt + a)};
        }
        const double limit = ws.limit;

        for (int t = 0; t <= T; ++t) {
            checkpoint();
            for (int h = 0; h < 2; ++h) {
                Cell &slot = ws.current[size_t(2 * t + h)];
                if (slot.row != ws.currentRow || slot.cost > limit)
                    continue;
                if (slot.pending) {
                    slot.chain = ws.appendNode(slot.chain, slot.step);
                    slot.pending = false;
                }
                const Source cell{slot.cost, slot.startUnit, slot.chain};
                if (t < T)
                    ws.offer(ws.current, ws.currentRow, 2 * (t + 1) + h, cell,
                             AlignmentStep{AlignmentOp::insert, p, t, t + 1, ws.insertPrice(t)});
                if (!unit)
                    continue;
                if (std::isnan(skipPrice))
                    skipPrice = checkedPrice("skipCost", pack.skipCost(*unit));
                ws.offer(ws.next, ws.nextRow, 2 * t + h, cell, AlignmentStep{AlignmentOp::skip, p, t, t, skipPrice});

                const bool partialHere = partialAnchor && p == seed && t == 0 && h == 0;
                for (int a = 0; a < alternatives; ++a) {
                    const Reading &alternative = *reads[a].reading;
                    const int n = int(alternative.size());
                    const int *ids = reads[a].ids;
                    const int lastOffset = partialHere ? n - 1 : 0;
                    for (int o = 0; o <= lastOffset; ++o) {
                        const int count = n - o;
                        if (count <= 0 || t + count > T)
                            continue;
                        double *known = o == 0 ? &ws.readPrices[reads[a].pricesRow + size_t(t)] : nullptr;
                        double price = known ? *known : unknownPrice;
                        if (std::isnan(price)) {
                            double sum = 0.0;
                            for (int j = 0; j < count; ++j)
                                sum += ws.pairPrice(ids[o + j], t + j, alternative[o + j]);
                            price = sum * unit->weight;
                            if (known)
                                *known = price;
                        }
                        const AlignmentOp op = price == 0.0 ? AlignmentOp::match : AlignmentOp::substitute;
                        ws.offer(ws.next, ws.nextRow, 2 * (t + count) + 1, cell,
                                 AlignmentStep{op, p, t, t + count, price});
                    }
                }
            }
        }

        const Cell &done = ws.current[size_t(2 * T + 1)];
        if (done.row == ws.currentRow && !(done.cost > limit)) {
            ws.candidates.push_back(AlignmentDpCandidate{done.startUnit, p, done.cost, done.chain});
            if (leadingOnly) {
                ws.rankLeading();
                if (ws.third >= 0) {
                    ws.exactUpTo = ws.candidates[size_t(ws.third)].cost;
                    ws.limit = ws.exactUpTo + leadingMargin;
                }
            }
        }
        std::swap(ws.current, ws.next);
        ws.currentRow = ws.nextRow;
        ++ws.nextRow;
    }

    // compareAlignmentPaths: the ends differ, so the steps never decide.
    std::sort(ws.candidates.begin(), ws.candidates.end(),
              [](const AlignmentDpCandidate &a, const AlignmentDpCandidate &b) {
                  if (a.cost != b.cost)
                      return a.cost < b.cost;
                  if (a.startUnit != b.startUnit)
                      return a.startUnit < b.startUnit;
                  return a.endUnit < b.endUnit;
              });
    return ws.candidates;
}
