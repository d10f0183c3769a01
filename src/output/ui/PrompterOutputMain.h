#pragma once
// The output engine's entry point. The host starts an engine and runs it by name with one
// argument, the app's language setting:
//
//   UiEngine engine(u"OratellePrompterOutput"_s);
//   engine.run(prompterOutputEntrypointName, {u"ja-JP"_s});
//   attachUiEngineView(engine, panelContent);
#include <QString>
#include <QStringList>

class UiEngine;

inline const QString prompterOutputEntrypointName = QStringLiteral("prompterOutputMain");

// Starts the output application in the engine: the locale of the first argument (none when
// there is none or it names no app language), errors of the engine's callbacks logged
// "Uncaught output engine error". Registered under prompterOutputEntrypointName.
void prompterOutputMain(UiEngine &engine, const QStringList &arguments);
// Registers the entry (done when the library loads; calling it again changes nothing).
void registerPrompterOutputEntrypoint();
