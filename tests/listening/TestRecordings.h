#pragma once
// Recordings made at test time (espeak-ng speaks, sox mixes and converts) and their levels.
#include "speech/audio/WavFileAudioRecorder.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// Runs a program of the test's tools to its end; the error names the command and its output.
inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return QString();
}

// Speech at 16 kHz mono 16-bit (espeak-ng, then sox) whose peaks reach peakDb dBFS; gives the
// file's path, or the error.
inline QString makeSpeechWav(const QTemporaryDir &dir, const QString &name, int peakDb)
{
    const QString raw = dir.filePath(name + QStringLiteral("-voice.wav"));
    const QString path = dir.filePath(name + QStringLiteral(".wav"));
    QString error = runTool(QStringLiteral("espeak-ng"),
                            {QStringLiteral("-w"), raw,
                             QStringLiteral("Good evening. Tonight we read the script slowly and calmly, "
                                            "one line after another, until the very last page.")});
    if (error.isEmpty())
        error = runTool(QStringLiteral("sox"),
                        {QStringLiteral("--norm=%1").arg(peakDb), raw, QStringLiteral("-r"), QStringLiteral("16000"),
                         QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path});
    return error.isEmpty() ? path : error;
}

// 16-bit mono samples of a WAV file made above (empty on failure, with a test failure).
inline QByteArray wavSamples(const QString &path)
{
    QString error;
    const std::optional<QByteArray> samples = readPcm16Wav(path, 16000, 1, &error);
    EXPECT_TRUE(samples.has_value()) << error.toStdString();
    return samples.value_or(QByteArray());
}

// Adds white noise of the given RMS level (dBFS) to the samples, and a stretch of that noise
// alone after them; the same noise on every run.
inline QByteArray withNoise(QByteArray pcm, double levelDb, int tailSamples)
{
    pcm.append(QByteArray(tailSamples * 2, '\0'));
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    const double amplitude = 32768.0 * std::pow(10.0, levelDb / 20) * std::sqrt(3.0);
    quint32 state = 12345;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state) / 4294967296.0 * 2 - 1) * amplitude;
        samples[i] = qint16(std::clamp(samples[i] + noise, -32768.0, 32767.0));
    }
    return pcm;
}

// RMS level in dBFS of count samples from the sample index first.
inline double levelDb(const QByteArray &pcm, qsizetype first, qsizetype count)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype end = std::min(first + count, pcm.size() / 2);
    double energy = 0;
    for (qsizetype i = first; i < end; ++i)
        energy += double(samples[i]) * samples[i];
    const double rms = std::sqrt(energy / double(std::max<qsizetype>(end - first, 1)));
    return 20 * std::log10(std::max(rms, 1e-3) / 32768.0);
}
