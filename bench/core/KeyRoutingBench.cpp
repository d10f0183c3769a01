// One key press through the routing point and the shortcut scopes around the focus widget.
// Target: under 50 µs per key.
#include "core/ui/DesktopShortcutScope.h"

#include "support/BenchApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {
// A page three containers deep inside an outer and an inner scope.
struct ScopedWindow {
    QWidget window;
    QLineEdit *field = nullptr;
    QWidget *page = nullptr;
    int ran = 0;

    // Nests the outer scope, the inner scope, a plain widget and then three more containers, the
    // last of which is the page. The text field is a child of that page, so keys sent to either
    // widget start at the bottom of the same chain.
    ScopedWindow()
    {
        MenuCommandHandlers handlers;
        handlers.onQuickEdit = [this] { ++ran; };
        handlers.onTogglePrompter = [this] { ++ran; };
        // Both commands belong to the outer scope and the inner one gets no handlers, so ran
        // counts commands run from the outer scope.
        auto *outer = new DesktopShortcutScope(handlers, PrompterShortcutTexts(), &window);
        auto *inner = new DesktopShortcutScope(MenuCommandHandlers(), PrompterShortcutTexts());
        outer->setChild(inner);
        QWidget *parent = new QWidget;
        inner->setChild(parent);
        for (int depth = 0; depth < 3; ++depth) {
            // Each turn puts a child into the current parent's new layout and then descends into
            // it, which makes the chain three deep.
            auto *child = new QWidget(parent);
            (new QVBoxLayout(parent))->addWidget(child);
            parent = child;
        }
        page = parent;
        page->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(parent);
        (new QVBoxLayout(&window))->addWidget(outer);
        window.show();
    }
};

void BM_KeyThroughScopesRunsACommand(benchmark::State &state)
{
    benchApplication();
    ScopedWindow w;
    for (auto _ : state) {
        // A new event for each pass, because an event's accepted flag keeps what the previous
        // delivery left in it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
        QApplication::sendEvent(w.page, &press);
    }
    benchmark::DoNotOptimize(w.ran);
}

void BM_TypedSpaceReachesTheTextField(benchmark::State &state)
{
    benchApplication();
    ScopedWindow w;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(w.field, &press);
        // Keeps the text short so that the cost of an insertion does not grow with the number of
        // passes: with one space added per pass, the 21st triggers the clear, which is not timed.
        if (w.field->text().size() > 20) {
            state.PauseTiming();
            w.field->clear();
            state.ResumeTiming();
        }
    }
}
} // namespace

BENCHMARK(BM_KeyThroughScopesRunsACommand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedSpaceReachesTheTextField)->Unit(benchmark::kMicrosecond);
