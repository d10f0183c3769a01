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

struct Cell {
    double cost = 0.0;
    int startUnit = 0;
    int chain = -1; // node index, -1 for the empty chain
    bool used = false;
};

// A step chain node. `jump` is a skew-binary ancestor pointer (its target's length
// depends only on this node's length), so finding where two chains part takes
// logarithmic time instead of a walk over their shared history.
struct ChainNode {
    int previous = -1;
    int jump = -1;
    int length = 0;
    AlignmentStep step;
};

} // namespace

struct AlignmentDpWorkspace::Impl {
    // Interned reading tokens of the unit list this workspace serves.
    const ScriptUnit *unitsData = nullptr;
    qsizetype unitsSize = -1;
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

    // Per-run buffers.
    std::vector<Cell> current;
    std::vector<Cell> next;
    std::vector<ChainNode> nodes;
    std::vector<AlignmentStep> suffixA;
    std::vector<AlignmentStep> suffixB;
    std::vector<AlignmentDpCandidate> candidates;
    std::vector<double> readPrices; // per alternative and token of the row being read

    void bind(const AlignmentDpRequest &request, const AlignmentLanguagePack &p)
    {
        if (unitsData != request.units.constData() || unitsSize != request.units.size() || pack != &p) {
            unitsData = request.units.constData();
            unitsSize = request.units.size();
            pack = &p;
            idOfToken.clear();
            unitFirstAlt.assign(size_t(unitsSize), -1);
            altFirstToken.clear();
            tokenIds.clear();
            rowOfId.clear();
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
        }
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

    int appendNode(int previous, const AlignmentStep &step)
    {
        int jump = previous;
        const int j = jumpOf(previous);
        if (previous >= 0 && j >= 0 && lengthOf(previous) - lengthOf(j) == lengthOf(j) - lengthOf(jumpOf(j)))
            jump = jumpOf(j);
        nodes.push_back(ChainNode{previous, jump, lengthOf(previous) + 1, step});
        return int(nodes.size()) - 1;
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

    void offer(std::vector<Cell> &row, int slot, const Cell &source, const AlignmentStep &step)
    {
        const double cost = source.cost + step.cost;
        Cell &occupant = row[size_t(slot)];
        const bool tie = occupant.used && !(cost < occupant.cost - tieTolerance);
        if (tie) {
            if (std::abs(cost - occupant.cost) > tieTolerance)
                return;
            if (source.startUnit > occupant.startUnit)
                return;
            // The same step from the same cell again (another alternative read alike).
            if (occupant.chain >= 0 && nodes[size_t(occupant.chain)].previous == source.chain &&
                compareAlignmentSteps(nodes[size_t(occupant.chain)].step, step) == 0)
                return;
        }
        if (tie && source.startUnit == occupant.startUnit) {
            // Most ties are two orders of the same steps that part one step back.
            const int c = partingComparison(source.chain, step, occupant.chain);
            if (c > 0)
                return;
            if (c == 0) {
                const int node = appendNode(source.chain, step);
                if (compareChains(node, occupant.chain) >= 0) {
                    nodes.pop_back(); // nothing points at the candidate yet
                    return;
                }
                occupant = Cell{cost, source.startUnit, node, true};
                return;
            }
        }
        occupant = Cell{cost, source.startUnit, appendNode(source.chain, step), true};
    }

    // compareChains of `source` extended by `step` against `occupant` when the two part
    // at their last or last but one step; 0 when that does not decide.
    int partingComparison(int source, const AlignmentStep &step, int occupant) const
    {
        if (occupant < 0 || lengthOf(source) + 1 != lengthOf(occupant))
            return 0;
        const ChainNode &last = nodes[size_t(occupant)];
        if (last.previous == source)
            return compareAlignmentSteps(step, last.step) < 0 ? -1 : 1;
        if (source < 0 || last.previous < 0 || previousOf(source) != previousOf(last.previous))
            return 0;
        if (const int c = compareAlignmentSteps(nodes[size_t(source)].step, nodes[size_t(last.previous)].step))
            return c;
        return 0;
    }

    // A fresh start (cost 0, nothing read, empty chain) at the row's first slot. An
    // occupant within the tolerance began at an earlier unit and so keeps the slot.
    void offerSeed(int startUnit)
    {
        Cell &occupant = current[0];
        if (!occupant.used || 0.0 < occupant.cost - tieTolerance)
            occupant = Cell{0.0, startUnit, -1, true};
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

const std::vector<AlignmentDpCandidate> &runAlignmentDpCandidates(const AlignmentDpRequest &request,
                                                                  const AlignmentLanguagePack &pack, const Clock &clock,
                                                                  AlignmentDpWorkspace &workspace)
{
    AlignmentDpWorkspace::Impl &ws = workspace.impl();
    ws.candidates.clear();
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
    ws.current.assign(rowSize, Cell{});
    ws.next.assign(rowSize, Cell{});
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

    for (int r = 0; r <= W; ++r) {
        const int p = request.windowStart + r;
        checkpoint();
        if (p < request.windowEnd && (reanchor || p == seed))
            ws.offerSeed(p);

        const ScriptUnit *unit = p < request.windowEnd ? &request.units[p] : nullptr;
        int firstAlt = -1;
        double skipPrice = unknownPrice;
        if (unit) {
            firstAlt = ws.internUnit(*unit, p);
            ws.readPrices.assign(size_t(unit->alternatives.size()) * size_t(T + 1), unknownPrice);
        }

        for (int t = 0; t <= T; ++t) {
            checkpoint();
            for (int h = 0; h < 2; ++h) {
                const Cell cell = ws.current[size_t(2 * t + h)];
                if (!cell.used)
                    continue;
                if (t < T)
                    ws.offer(ws.current, 2 * (t + 1) + h, cell,
                             AlignmentStep{AlignmentOp::insert, p, t, t + 1, ws.insertPrice(t)});
                if (!unit)
                    continue;
                if (std::isnan(skipPrice))
                    skipPrice = checkedPrice("skipCost", pack.skipCost(*unit));
                ws.offer(ws.next, 2 * t + h, cell, AlignmentStep{AlignmentOp::skip, p, t, t, skipPrice});

                const bool partialHere = partialAnchor && p == seed && t == 0 && h == 0;
                for (int a = 0; a < unit->alternatives.size(); ++a) {
                    const Reading &alternative = unit->alternatives[a];
                    const int n = int(alternative.size());
                    const int *ids = ws.tokenIds.data() + ws.altFirstToken[size_t(firstAlt + a)];
                    const int lastOffset = partialHere ? n - 1 : 0;
                    for (int o = 0; o <= lastOffset; ++o) {
                        const int count = n - o;
                        if (count <= 0 || t + count > T)
                            continue;
                        // Both cells of a token position read the unit at the same price.
                        double *known = o == 0 ? &ws.readPrices[size_t(a) * size_t(T + 1) + size_t(t)] : nullptr;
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
                        ws.offer(ws.next, 2 * (t + count) + 1, cell, AlignmentStep{op, p, t, t + count, price});
                    }
                }
            }
        }

        const Cell &done = ws.current[size_t(2 * T + 1)];
        if (done.used)
            ws.candidates.push_back(AlignmentDpCandidate{done.startUnit, p, done.cost, done.chain});
        std::swap(ws.current, ws.next);
        std::fill(ws.next.begin(), ws.next.end(), Cell{});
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
