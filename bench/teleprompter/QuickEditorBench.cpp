// Opening the quick editor on a 100 KB script with the reading position in its middle: the
// dialog built and shown, the caret placed and the text scrolled to the sentence (target 30 ms).
#include "library/ui/QuickScriptEditor.h"
#include "support/BenchApplication.h"
#include "teleprompter/ui/QuickEdit.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace {

QString scriptOf(qsizetype bytes)
{
    QString text;
    for (int i = 0; text.toUtf8().size() < bytes; ++i)
        text += QStringLiteral("Sentence %1 of the talk, with a few more words to read aloud. ").arg(i) +
                (i % 5 == 4 ? QStringLiteral("\n") : QString());
    return text;
}

void BM_QuickEditorOpen(benchmark::State &state)
{
    benchApplication();
    QWidget screen;
    screen.resize(1200, 800);
    screen.show();
    const QString text = scriptOf(state.range(0));
    const qint64 reading = text.size() / 2;
    const VisualFocusState focus{reading, reading, reading, text.size()};
    for (auto _ : state) {
        QuickScriptEditorOptions config;
        config.initialText = text;
        config.initialSelection = quickEditStartIndex(focus, text, std::nullopt);
        config.anchorIndex = quickEditAnchorIndex(focus, text, std::nullopt);
        config.headerTitle = QStringLiteral("Edit Script");
        config.fieldLabel = QStringLiteral("Content");
        config.cancelLabel = QStringLiteral("Cancel");
        config.saveLabel = QStringLiteral("Save");
        config.onSave = [](const QString &) { return QFuture<bool>(); };
        QuickScriptEditorDialog dialog(config, &screen);
        dialog.show();
        // The first frame (focus and caret), then the scroll.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (dialog.field()->verticalScrollBar()->value() == 0)
            state.SkipWithError("the text did not scroll");
        dialog.hide();
    }
}

} // namespace

BENCHMARK(BM_QuickEditorOpen)->Name("QuickEditorOpen")->Arg(100 * 1024)->Unit(benchmark::kMillisecond);
