// The real recorder on a microphone of the test's own: a PulseAudio server with a null sink
// "speaker" and a mono source "microphone" that records what the speaker plays (its socket in a
// private folder; it never touches a user's server). Debian's Qt Multimedia records through
// libpulse, so PULSE_SERVER takes the recorder there. The server has to be set before the
// process first asks Qt for audio devices; CTest runs every test in a process of its own.
#include "TestRecordings.h"

#include "core/AsyncSupport.h"
#include "speech/audio/QtAudioRecorder.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
constexpr int sampleRate = 16000;

class MicrophoneProcessingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"pulseaudio", "pactl", "paplay", "sox"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                FAIL() << tool << " is missing (scripts/apt-packages.d/speech.txt)";
        }
        ASSERT_TRUE(dir.isValid());
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime + QStringLiteral("/pulse"));
        QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = runtime + QStringLiteral("/pulse/native");
        const QString setup = dir.filePath(QStringLiteral("microphone.pa"));
        QFile file(setup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                  "load-module module-null-sink sink_name=speaker rate=16000\n"
                                  "load-module module-remap-source master=speaker.monitor source_name=microphone "
                                  "channels=1 channel_map=mono master_channel_map=front-left\n"
                                  "set-default-sink speaker\n"
                                  "set-default-source microphone\n")
                       .arg(socket)
                       .toUtf8());
        file.close();

        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // It leaves by itself a minute after its last client, should the test be killed.
        server.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=60"),
                      QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("-F"),
                      setup});
        ASSERT_TRUE(server.waitForStarted(30000));
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
        const bool up = waitUntil([&] {
            QProcess info;
            info.setProcessEnvironment(environment);
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            info.waitForFinished(10000);
            return info.exitCode() == 0 && info.readAll().contains("Default Source: microphone");
        });
        ASSERT_TRUE(up) << "the test's PulseAudio server did not start: " << server.readAll().toStdString();
    }

    void TearDown() override
    {
        player.kill();
        player.waitForFinished(10000);
        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();
    }

    // Plays the file on the speaker over and over until stopPlaying().
    void keepPlaying(const QString &path)
    {
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("while paplay --device=speaker \"$0\"; do :; done"), path});
        ASSERT_TRUE(player.waitForStarted(30000));
    }

    // Four seconds from the microphone with these switches; the level of their last two.
    double capturedLevelDb(bool noiseSuppress, bool autoGain)
    {
        QtAudioRecorder recorder(std::make_unique<AudioInputProcessor>());
        QByteArray captured;
        QObject::connect(&recorder, &AudioRecorder::chunkReady, [&](const QByteArray &chunk) { captured += chunk; });
        RecordConfig config;
        config.noiseSuppress = noiseSuppress;
        config.autoGain = autoGain;
        const QFuture<void> started = recorder.startStream(config);
        EXPECT_EQ(futureError(started), QString());
        EXPECT_TRUE(waitUntil([&] { return captured.size() >= 4 * sampleRate * 2; }, 60000));
        recorder.stop();
        return levelDb(captured, 2 * sampleRate, 2 * sampleRate);
    }

    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess server;
    QProcess player;
};

TEST_F(MicrophoneProcessingTest, TheSwitchesShapeWhatTheMicrophoneDelivers)
{
    // A quiet hum (about -53 dBFS as heard) and a noise (about -40 dBFS), each looped on the speaker.
    const QString quiet = dir.filePath(QStringLiteral("quiet.wav"));
    const QString noise = dir.filePath(QStringLiteral("noise.wav"));
    const QStringList format = {QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                QStringLiteral("1"),  QStringLiteral("-b"),    QStringLiteral("16")};
    ASSERT_EQ(runTool(QStringLiteral("sox"),
                      QStringList{QStringLiteral("-n")} + format +
                          QStringList{quiet, QStringLiteral("synth"), QStringLiteral("10"), QStringLiteral("sine"),
                                      QStringLiteral("300"), QStringLiteral("tremolo"), QStringLiteral("4"),
                                      QStringLiteral("90"), QStringLiteral("vol"), QStringLiteral("0.005")}),
              QString());
    ASSERT_EQ(runTool(QStringLiteral("sox"),
                      QStringList{QStringLiteral("-n")} + format +
                          QStringList{noise, QStringLiteral("synth"), QStringLiteral("10"),
                                      QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.03")}),
              QString());

    keepPlaying(quiet);
    const double quietRaw = capturedLevelDb(false, false);
    const double quietRaised = capturedLevelDb(false, true);
    player.kill();
    player.waitForFinished(10000);
    keepPlaying(noise);
    const double noiseRaw = capturedLevelDb(false, false);
    const double noiseSuppressed = capturedLevelDb(true, false);

    // The raw levels show the microphone hears the speaker at all.
    EXPECT_GT(quietRaw, -60);
    EXPECT_GT(noiseRaw, -50);
    EXPECT_GT(quietRaised, quietRaw + 6);
    EXPECT_LT(noiseSuppressed, noiseRaw - 10);
}
} // namespace
