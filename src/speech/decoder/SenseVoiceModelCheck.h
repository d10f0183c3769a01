#pragma once
// Checks a SenseVoice model and its token table before the speech library sees them.
// The library ends the whole process on a missing metadata key or a token id it cannot
// map, so those cases are refused here with a readable reason.
#include <QHash>
#include <QString>
#include <optional>

struct OnnxModelSummary {
    QHash<QString, QString> metadata;
    int graphInputs = 0;
    int graphOutputs = 0;
    // The last dimension of the first output (the vocabulary), when the file fixes it.
    std::optional<qint64> outputVocabSize;
};

// Reads the ONNX protobuf's metadata and graph signature without loading the weights.
std::optional<OnnxModelSummary> readOnnxModelSummary(const QString &path, QString *error = nullptr);

// Empty when the pair can be handed to the library; otherwise why not.
QString checkSenseVoiceModel(const QString &modelPath, const QString &tokensPath);
