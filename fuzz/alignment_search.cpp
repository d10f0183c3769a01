// Random scripts, hypotheses and windows through the alignment DP and the hypothesis
// search: nothing may crash, and every path must satisfy the path invariants.
#include "alignment/AlignmentErrors.h"
#include "alignment/HypothesisSearch.h"
#include "driver/QuietLogs.h"
#include "support/alignment/TestPack.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Turns the fuzzer's bytes into a sequence of small choices. It only points at the data, which
// must outlive it.
struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    // Gives a value from 0 to bound - 1, using one byte: 205 with bound 40 gives 5. A bound of 0
    // or less gives 0 and uses no byte. Once the bytes run out every choice is 0, so short inputs
    // still describe a complete case.
    int next(int bound) { return bound <= 0 ? 0 : (at < size ? data[at++] : 0) % bound; }
};

// Script and hypothesis draw from the same few words, so they often agree.
const char *const vocabulary[] = {"a", "b", "c", "d", "e", "f", "a~", "the", "x"};

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "path invariant violated: %s\n", what);
        std::abort();
    }
}

// Replays the steps with a unit cursor and a token cursor. From unit 2, a one-token match, a skip
// and an insert move the units 2, 3, 4, 4 and the tokens 0, 1, 1, 2, so the path must end at unit
// 4 with two tokens heard.
void checkPath(const AlignmentPath &path, const AlignmentDpRequest &r)
{
    const int tokens = int(r.tokens.size());
    require(path.startUnit >= r.windowStart && path.endUnit <= r.windowEnd, "window");
    require(path.startUnit < path.endUnit, "a path reads at least one unit");
    // Tracking has to start at the anchor, or at the window start without one; reanchoring may
    // start anywhere in the window.
    if (r.mode == AlignmentMode::tracking)
        require(path.startUnit == r.anchorUnit.value_or(r.windowStart), "tracking seed");
    int unit = path.startUnit;
    int token = 0;
    double cost = 0.0;
    bool read = false;
    for (const AlignmentStep &s : path.steps) {
        require(s.unitIndex == unit, "contiguous units");
        require(s.tokenStart == token, "contiguous tokens");
        require(s.cost >= 0.0 && std::isfinite(s.cost), "step cost");
        switch (s.op) {
        case AlignmentOp::match:
        case AlignmentOp::substitute:
            // Holds in both directions: a match costs exactly 0, and a substitute must cost more
            // than 0. Skips and inserts may cost 0.
            require((s.op == AlignmentOp::match) == (s.cost == 0.0), "match means zero cost");
            require(s.tokenEnd > s.tokenStart && unit < r.windowEnd, "read");
            read = true;
            ++unit;
            break;
        // Consumes one token and no unit, so the unit cursor stays where it is.
        case AlignmentOp::insert:
            require(s.tokenEnd == s.tokenStart + 1, "insert");
            break;
        case AlignmentOp::skip:
            require(s.tokenEnd == s.tokenStart && unit < r.windowEnd, "skip");
            ++unit;
            break;
        }
        token = s.tokenEnd;
        cost += s.cost;
    }
    // Inserts and skips alone could satisfy the step checks, but a path without any match or
    // substitute is refused.
    require(read, "holds a read");
    require(token == tokens, "consumes every token");
    require(unit == path.endUnit, "end unit");
    // The tolerance is 1e-9 up to a cost of 1 and grows with larger sums: a cost of 50 allows
    // 5e-8.
    require(std::abs(cost - path.cost) <= 1e-9 * std::max(1.0, cost), "cost is the sum of steps");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The order of the next() calls below decides what each byte means; moving one gives saved
    // inputs a different case.
    Bytes in{data, size};
    QStringList words;
    const int unitCount = 1 + in.next(40);
    for (int u = 0; u < unitCount; ++u) {
        QStringList alternatives;
        const int alternativeCount = 1 + in.next(3);
        for (int a = 0; a < alternativeCount; ++a) {
            QStringList tokens;
            const int tokenCount = 1 + in.next(3);
            for (int t = 0; t < tokenCount; ++t)
                tokens << QString::fromLatin1(vocabulary[in.next(std::size(vocabulary))]);
            alternatives << tokens.join(QLatin1Char('_'));
        }
        // Tokens are joined by "_", alternatives by "|" and units by spaces, so "a_b|c the" is two
        // units, the first with two alternatives.
        words << alternatives.join(QLatin1Char('|'));
    }
    LedgerFixture f;
    f.pack->skipOverride = in.next(4) == 0 ? std::optional<double>(0.0) : std::nullopt;
    f.load(words.join(QLatin1Char(' ')));
    // A copy, so the weights set here reach only the DP request and not the fixture's script,
    // which the search uses. They run from 0.1 to 1.0 in ten steps.
    QList<ScriptUnit> units = f.script->units;
    for (ScriptUnit &unit : units)
        unit.weight = 0.1 + 0.9 * in.next(10) / 9.0;

    QStringList heard;
    const int heardCount = in.next(14);
    for (int t = 0; t < heardCount; ++t)
        heard << QString::fromLatin1(vocabulary[in.next(std::size(vocabulary))]);

    AlignmentDpRequest request;
    request.units = units;
    request.tokens = makeTokens(heard.join(QLatin1Char(' ')));
    // The start runs from -1 to unitCount and the width from 0 to unitCount + 1, so empty and
    // out-of-range windows occur too. With 5 units, the window can be -1 to 5 or 5 to 11.
    request.windowStart = in.next(unitCount + 2) - 1;
    request.windowEnd = request.windowStart + in.next(unitCount + 2);
    request.mode = in.next(2) ? AlignmentMode::tracking : AlignmentMode::reanchor;
    // About three in four tracking requests get an anchor, which may also equal windowEnd, one
    // past the last unit.
    if (request.mode == AlignmentMode::tracking && in.next(4))
        request.anchorUnit = request.windowStart + in.next(std::max(1, request.windowEnd - request.windowStart + 1));
    request.allowPartialAnchorRead = in.next(2);
    // The harness checks results, not speed: a sanitized build is many times slower than the
    // wall-clock budget the app gives a decision.
    request.budgetMicros = std::numeric_limits<qint64>::max() / 2;
    const bool validWindow = request.windowStart >= 0 && request.windowEnd <= unitCount;
    try {
        const QList<AlignmentPath> paths = runAlignmentDp(request, *f.pack);
        // Checked in one direction only: an invalid window must throw, while an argument error for
        // a valid one is let through below.
        require(validWindow, "accepted an invalid window");
        for (qsizetype i = 0; i < paths.size(); ++i) {
            checkPath(paths[i], request);
            if (i > 0)
                require(compareAlignmentPaths(paths[i - 1], paths[i]) <= 0, "sorted");
        }
    } catch (const AlignmentArgumentError &) {
    }

    // The search over the same script, hypothesis and alternates.
    f.hear(heard.join(QLatin1Char(' ')), {QStringLiteral("a b"), QStringLiteral("c")});
    try {
        const ComputeBudget budget(1000000000);
        // Only the third argument is raised to 0; the window start itself is passed on unchanged
        // and may be -1.
        const auto result =
            searchAlignment(f.ledger, budget, std::max(0, request.windowStart), request.mode, request.windowEnd,
                            request.windowStart, request.anchorUnit, request.allowPartialAnchorRead);
        require(result.has_value(), "a loaded ledger searches");
        // Two paths ending at the same unit would leave no real choice between positions, so the
        // runner-up must end at another one.
        if (result->best && result->runnerUp)
            require(result->best->endUnit != result->runnerUp->endUnit, "runner-up ends elsewhere");
        require(result->informationMass >= 0.0 && result->informationMass <= unitCount, "mass");
    } catch (const AlignmentArgumentError &) {
    }
    return 0;
}
