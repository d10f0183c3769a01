// decode-file: runs a WAV file (any rate; converted to 16 kHz mono by sox) through the
// decode worker process with a model folder holding model.int8.onnx and tokens.txt,
// and prints every message of the worker as one JSON line. Audio is fed in 6400-byte
// chunks at the pace of a microphone (0.2 s each) unless --fast is given.
// Exit status: 0 done, 1 bad input (missing model file, no audio), 2 usage, 3 worker
// failure, 4 every decode failed.
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/decoder/DecodeProfileConfig.h"

#include <QCborArray>
#include <QCborMap>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Checks the arguments and the model folder, has sox convert the audio and holds all of its
// samples in memory before the worker is spawned; from there the event loop drives everything. The
// order is spawn, start a stream, feed chunks from a timer, wait out the linger time, stop the
// stream, dispose of the worker, exit. Worker messages are printed as they arrive in between. The
// callbacks share a count of answered decodes and a read offset, and they use locals of main by
// reference, which works because those live until exec() returns.
constexpr int chunkBytes = 6400;

// JSON that keeps the worker's key order (QJsonObject would sort the keys).
QByteArray orderedJson(const QCborValue &value)
{
    // Key and value both go back through this function, so nested containers work and text keys
    // come out quoted and escaped. A map holding b = 1 and then a = 2 gives {"b": 1, "a": 2}.
    if (value.isMap()) {
        QByteArray out = "{";
        bool first = true;
        const QCborMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += orderedJson(it.key()) + ": " + orderedJson(it.value());
        }
        return out + "}";
    }
    if (value.isArray()) {
        QByteArray out = "[";
        bool first = true;
        const QCborArray array = value.toArray();
        for (const QCborValue &item : array) {
            if (!first)
                out += ", ";
            first = false;
            out += orderedJson(item);
        }
        return out + "]";
    }
    // JSON has no type for raw bytes, so they become a base64 string, which the nested call writes
    // through the scalar branch below.
    if (value.isByteArray())
        return orderedJson(QCborValue(QString::fromLatin1(value.toByteArray().toBase64())));
    // Scalars: let Qt's JSON writer do the escaping.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value.toJsonValue()}).toJson(QJsonDocument::Compact);
    // QJsonDocument accepts only an array or object at the top, hence the one-element array.
    // Compact output ends without a newline, so dropping one character at each end removes just
    // the brackets: [true] has 6 characters and mid(1, 4) leaves true.
    return wrapped.mid(1, wrapped.size() - 2);
}

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Without the flush, a program reading through a pipe would get the messages in late blocks
    // instead of as they happen.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes a WAV file with the speech model, printing every worker message."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("model"), QStringLiteral("Folder with model.int8.onnx and tokens.txt."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("language"),
                      QStringLiteral("Speech language (zh, ja, en or anything else for auto)."), QStringLiteral("code"),
                      QStringLiteral("auto")});
    parser.addOption({QStringLiteral("fast"), QStringLiteral("Feed the audio at once instead of in real time.")});
    parser.addOption({QStringLiteral("linger"), QStringLiteral("Milliseconds to keep decoding after the last chunk."),
                      QStringLiteral("ms"), QStringLiteral("1500")});
    parser.addPositionalArgument(QStringLiteral("wav"), QStringLiteral("The audio file."));
    parser.process(app);
    // showHelp ends the process, so the code below can count on --model being set and on exactly
    // one file name.
    if (!parser.isSet(QStringLiteral("model")) || parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // Name what is missing here: the recogniser itself only says "check your config".
    const QDir modelDir(parser.value(QStringLiteral("model")));
    if (!modelDir.exists()) {
        std::fprintf(stderr, "decode-file: the model folder %s does not exist\n", qPrintable(modelDir.path()));
        return 1;
    }
    for (const char *required : {"model.int8.onnx", "tokens.txt"}) {
        if (!QFileInfo(modelDir.absoluteFilePath(QString::fromLatin1(required))).isFile()) {
            std::fprintf(stderr, "decode-file: the model folder %s has no %s\n", qPrintable(modelDir.path()), required);
            return 1;
        }
    }

    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {parser.positionalArguments().first(), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
               QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
               QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-L"),
               QStringLiteral("-")});
    // waitForFinished also returns false when sox cannot be started or needs more than a minute.
    // The exit status is tested before the exit code because the code means nothing after a crash.
    if (!sox.waitForFinished(60000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0) {
        std::fprintf(stderr, "decode-file: sox could not convert the file: %s\n",
                     sox.readAllStandardError().constData());
        return 1;
    }
    const QByteArray pcm = sox.readAllStandardOutput();
    if (pcm.isEmpty()) {
        std::fprintf(stderr, "decode-file: %s holds no audio samples\n",
                     qPrintable(parser.positionalArguments().first()));
        return 1;
    }

    SherpaWorkerInitConfig config;
    config.modelFilePath = modelDir.absoluteFilePath(QStringLiteral("model.int8.onnx"));
    config.tokensFilePath = modelDir.absoluteFilePath(QStringLiteral("tokens.txt"));
    config.language = recognizerLanguageCode(parser.value(QStringLiteral("language")));
    config.tuningConfig = decodeTuningForVariant(DecodeProfileTuningVariant::balanced);

    SherpaDecodeWorkerClient client;
    // Every decode that ran answers with a "partial" or a "vad" message; a failed one only logs.
    auto decodesAnswered = std::make_shared<int>(0);
    QObject::connect(&client, &SherpaDecodeWorkerClient::workerMessage, [decodesAnswered](const QCborValue &message) {
        // A message that is not a map gives an empty type here, so it is printed but not counted.
        const QString type = message.toMap().value(QStringLiteral("type")).toString();
        if (type == QLatin1String("partial") || type == QLatin1String("vad"))
            ++*decodesAnswered;
        printLine(orderedJson(message));
    });
    QObject::connect(&client, &SherpaDecodeWorkerClient::workerFailed, [](const QString &error) {
        std::fprintf(stderr, "decode-file: %s\n", error.toUtf8().constData());
        QCoreApplication::exit(3);
    });

    const bool fast = parser.isSet(QStringLiteral("fast"));
    // Text that is not a number turns into 0, which means no extra wait.
    const int lingerMs = parser.value(QStringLiteral("linger")).toInt();
    auto offset = std::make_shared<qsizetype>(0);
    auto feeder = new QTimer(&app);
    // Each step starts when the one before has finished. The count is read only after the worker
    // is disposed of, so answers that arrive during the shutdown still decide between status 0 and
    // 4.
    auto finish = [&client, decodesAnswered] {
        client.stopWorkerStream().then(&client, [&client, decodesAnswered](const QVariant &) {
            client.disposeDecodeWorker(true).then(&client, [decodesAnswered] {
                if (*decodesAnswered == 0) {
                    std::fprintf(stderr, "decode-file: every decode failed (the worker's log above says why)\n");
                    QCoreApplication::exit(4);
                    return;
                }
                QCoreApplication::exit(0);
            });
        });
    };
    // Each tick sends one chunk, and the end is noticed on the tick after the last one. With 16000
    // bytes the ticks send 6400, 6400 and 3200 (mid() shortens the last), the offset reaches
    // 19200, and the fourth tick begins the shutdown.
    QObject::connect(feeder, &QTimer::timeout, [&, offset] {
        if (*offset >= pcm.size()) {
            // The timer repeats, so it has to stop first; otherwise every later tick would
            // schedule finish again.
            feeder->stop();
            QTimer::singleShot(lingerMs, &client, finish);
            return;
        }
        client.sendAudioChunk(pcm.mid(*offset, chunkBytes));
        *offset += chunkBytes;
    });

    client.spawnDecodeWorker(config)
        .then(&client,
              [&] {
                  // Feeding waits until the stream has started. 16000 samples of 2 bytes make
                  // 32000 bytes a second, so 6400 bytes every 200 ms is real time. An interval of
                  // 0 sends a chunk on each pass of the event loop, which leaves room for worker
                  // messages in between.
                  client.startWorkerStream(1).then(&client, [&](const QVariant &) { feeder->start(fast ? 0 : 200); });
              })
        .onFailed(&client, [](const SherpaWorkerError &error) {
            std::fprintf(stderr, "decode-file: %s\n", error.what());
            QCoreApplication::exit(1);
        });
    return app.exec();
}
