#pragma once
// The output window's own UI language. Its engine may speak another language than the main
// window, so its translator is not the application's: the root holds it, and the output's
// widgets translate through it. Texts are marked for lupdate with QT_TRANSLATE_NOOP:
//
//   label->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Retry")));
#include "core/AppLocalizations.h"
#include "settings/TextMirrorMode.h"

#include <QString>

class QTranslator;
class QWidget;

inline constexpr const char *outputTextContext = "PrompterOutput";

// Attaches the language (and its translator, none for English) to the root widget.
void setOutputLanguage(QWidget *root, const AppLocalizations &l10n, QTranslator *translator);
// The language attached to the nearest ancestor; English outside an output root.
const AppLocalizations &outputLanguageOf(const QWidget *context);
QString outputText(const QWidget *context, const char *source, const char *disambiguationContext = outputTextContext);

// mirrorModeLabel in the output window's language.
QString outputMirrorModeLabel(const QWidget *context, TextMirrorMode mode);
// The name of a speech language code in the output window's language: "system" Follow System,
// zh-CN Chinese, zh-Hant Traditional Chinese, en-US English, ja-JP Japanese, others unchanged.
QString outputSpeechLanguageLabel(const QWidget *context, const QString &code);
