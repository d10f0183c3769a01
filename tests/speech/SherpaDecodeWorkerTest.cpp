/*
 * Drives the decode worker directly through its message handler and tick, with a fake host and a
 * scripted recogniser, so decoding runs synchronously on a clock the test moves. A test sends init
 * and start, feeds chunks, ticks, and then takes the messages the worker left with the host. The
 * scheduling rules are also tested alone, as plain functions of their inputs. Order matters:
 * chunks count only after a start, and the clock moves after a chunk or tick has been handled, not
 * before.
 */
#include "FakeDecodeWorkerHost.h"

#include <gtest/gtest.h>

namespace {

// The host comes before the worker because the worker is built with it and must be destroyed
// first; members are destroyed in reverse order.
class DecodeWorkerTest : public ::testing::Test
{
protected:
    FakeDecodeWorkerHost host;
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    SherpaDecodeWorker worker{host, backend};
    int nextId = 1;

    DecodeScript &script() { return *backend->script; }

    // Sends a request and picks its reply out of the host's messages by id, leaving the others,
    // such as partials, for the test to take. The reply is there at once because the worker
    // answers within the call. An empty map means there was no reply.
    QVariantMap request(const QString &type, const QVariantMap &payload = {})
    {
        const int id = nextId++;
        worker.handleMessage({{"type", type}, {"requestId", id}, {"payload", payload}});
        for (const QVariant &m : host.messages) {
            const QVariantMap map = m.toMap();
            if (map.value("requestId").toInt() == id && map.value("type") != "partial") {
                // Changing the list would upset the loop, so the function returns straight after
                // it.
                host.messages.removeOne(m);
                return map;
            }
        }
        return {};
    }

    // Entries in extra replace the defaults of the same name. A failed assertion leaves this
    // helper but not the calling test.
    void initAndStart(const QVariantMap &extra = {}, int streamId = 7)
    {
        QVariantMap payload{{"modelFilePath", "/m/model.int8.onnx"},
                            {"tokensFilePath", "/m/tokens.txt"},
                            {"language", "en"},
                            {"sampleRate", 16000},
                            {"maxBufferSeconds", 8},
                            {"initialProfile", "normal"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            payload.insert(it.key(), it.value());
        ASSERT_EQ(request("init", payload).value("type"), "result");
        ASSERT_EQ(request("start", {{"streamId", streamId}}).value("type"), "result");
    }

    // The worker handles the chunk at the current time and the clocks move afterwards. The default
    // of 0.2 s fits 3200 samples at 16 kHz; a test with other sizes may pass its own step.
    void chunk(const QByteArray &bytes, qint64 advanceUs = 200000)
    {
        worker.handleMessage({{"type", "chunk"}, {"payload", QVariantMap{{"data", bytes}}}});
        host.advance(advanceUs);
    }

    // The default step equals the tick period of the normal profile, 140 ms.
    void tick(qint64 advanceUs = 140000)
    {
        worker.tick();
        host.advance(advanceUs);
    }

    QVariantList partials() { return host.take("partial"); }
};

QVariantMap only(const QVariantList &list)
{
    // A wrong count fails the test without stopping it, and value(0) of an empty list is an
    // invalid variant, so the caller gets an empty map and no crash.
    EXPECT_EQ(list.size(), 1);
    return list.value(0).toMap();
}

} // namespace

TEST_F(DecodeWorkerTest, OnsetWithEnoughNewAudioDecodesQuickAtOnce)
{
    initAndStart();
    script().queue = {"hello"};
    // 6400 new samples are enough for a quick decode, so it runs within the chunk call, with no
    // tick.
    chunk(pcmTone(6400));
    const QVariantMap p = only(partials());
    EXPECT_EQ(p.value("text"), "hello");
    EXPECT_EQ(p.value("decodeKind"), "quick");
    EXPECT_EQ(p.value("decodeProfile"), "normal");
    // This is how far back the decode may look, not how much audio there was; the window below
    // holds the 6400 samples received so far.
    EXPECT_EQ(p.value("contextSamples").toInt(), 24000);
    EXPECT_EQ(p.value("audioWindowStartSample").toInt(), 0);
    EXPECT_EQ(p.value("audioWindowEndSample").toInt(), 6400);
    EXPECT_EQ(p.value("observationSequence").toInt(), 1);
    EXPECT_EQ(p.value("observationOrigin"), "active");
    EXPECT_EQ(p.value("streamId").toInt(), 7);
    EXPECT_EQ(p.value("speechActive"), true);
    EXPECT_EQ(p.value("usedIdleDecode"), false);
    EXPECT_FALSE(p.contains("evidenceOnly"));
    // The partial was stamped before chunk moved the clock on by 200000 microseconds.
    EXPECT_EQ(p.value("emittedAtMicros").toLongLong(), host.wallUs - 200000);
    EXPECT_FALSE(worker.pendingTrigger().has_value());
}

// An onset with too little new audio is remembered as a pending trigger. Later ticks try it again
// and clear it once the decode has run.
TEST_F(DecodeWorkerTest, ShortOnsetOnlySetsTheTriggerUntilATickHasEnoughAudio)
{
    initAndStart({{"debugLifecyclePort", true}});
    script().queue = {"hi"};
    // Half of the 6400 samples that let the onset in the test above decode at once.
    chunk(pcmTone(3200));
    EXPECT_EQ(worker.pendingTrigger(), SherpaOnDemandQuickTrigger::burst);
    EXPECT_TRUE(partials().isEmpty());
    tick();
    EXPECT_TRUE(script().windowSizes.empty()); // deferred: not enough new audio
    // A second deferred tick, there to show that the deferral is not reported again.
    tick();
    chunk(pcmTone(3200, 0.3, 3200));
    EXPECT_TRUE(script().windowSizes.empty()); // not an onset: speech was already active
    tick();
    const QVariantMap p = only(partials());
    // Both chunks are in the window, which ends at 3200 + 3200 = 6400.
    EXPECT_EQ(p.value("decodeKind"), "quick");
    EXPECT_EQ(p.value("audioWindowEndSample").toInt(), 6400);
    EXPECT_FALSE(worker.pendingTrigger().has_value());
    const QVariantList expectedDebug = {QVariantMap{{"kind", "onDemandRequested"}, {"trigger", "burst"}},
                                        QVariantMap{{"kind", "deferredDiagnostic"}, {"trigger", "burst"}}};
    EXPECT_EQ(host.debugMessages, expectedDebug); // deferred reported once, not per tick
}

TEST_F(DecodeWorkerTest, SlowCadenceRisingSequenceAndAbsoluteWindows)
{
    initAndStart();
    // Each decode reports how much audio it saw, so every text is new.
    script().function = [](const std::vector<float> &s) { return QString("t%1").arg(s.size()); };
    qint64 lastSequence = 0;
    QStringList kinds;
    for (int i = 0; i < 60; ++i) { // 12 s of speech in 0.2 s chunks, ticking in between
        // Chunk and tick each move the clock by 0.1 s, so one round passes 0.2 s for 0.2 s of
        // audio and the two stay in step.
        chunk(pcmTone(3200, 0.3, i * 3200), 100000);
        tick(100000);
        for (const QVariant &v : partials()) {
            const QVariantMap p = v.toMap();
            EXPECT_EQ(p.value("observationSequence").toLongLong(), lastSequence + 1);
            lastSequence = p.value("observationSequence").toLongLong();
            const qint64 end = p.value("audioWindowEndSample").toLongLong();
            const qint64 start = p.value("audioWindowStartSample").toLongLong();
            // A window has its full context length unless the stream is still shorter than that,
            // in which case it starts at 0.
            EXPECT_EQ(end - start, std::min<qint64>(p.value("contextSamples").toLongLong(), end));
            EXPECT_LE(end, (i + 1) * 3200);
            kinds << p.value("decodeKind").toString();
        }
    }
    // One quick at the onset, then slow decodes at most every 1.5 s over a 4 s window,
    // with windows past the 8 s buffer still counted from the start of the stream.
    EXPECT_EQ(kinds.first(), "quick");
    EXPECT_EQ(kinds.count("quick"), 1);
    EXPECT_GE(kinds.count("slow"), 6);
    // Slow decodes at least 1.5 s apart fit into 12 s no more than 8 times. The lower bound leaves
    // room for the start and for waiting on the next tick.
    EXPECT_LE(kinds.count("slow"), 8);
    EXPECT_EQ(kinds.count("idle"), 0);
    // 192000 samples went through a buffer of 8 × 16000 = 128000, so the count is of audio
    // received, not of audio still held.
    EXPECT_EQ(worker.totalReceived(), 60 * 3200);
    // Four seconds at 16 kHz, the full context of a slow decode.
    EXPECT_EQ(script().windowSizes.back(), 64000);
}

TEST_F(DecodeWorkerTest, ShorterPrefixesAreHeldBackAndEvidenceIsResent)
{
    // Quick decodes on any new audio, so each step decodes exactly once.
    initAndStart({{"tuningConfig",
                   QVariantMap{{"normal", QVariantMap{{"quickMinNewSamples", 1}, {"quickMinDecodeSamples", 1}}}}}});
    // One decode result and what the worker should make of it. The rows build on each other, since
    // each text is compared with the last one sent and each window end with the last sent end.
    struct Step {
        QString text;
        int chunkSamples;
        bool partial;
        bool evidence;
    } steps[] = {
        {"hello world", 6400, true, false}, // onset: quick decode
        {"hello wor", 6400, false, false},  // 2 shorter: held back
        {"hello", 6400, false, false},      // 6 shorter: held back
        {"hell", 6400, true, false},        // 7 shorter: a new text
        {"hell", 5599, false, false},       // same text, window moved 5599: vad only
        {"hell", 1, true, true},            // moved 5600 since the last sent end: evidence
        {"", 6400, false, false},
    };
    qint64 sequence = 0;
    for (const Step &step : steps) {
        script().queue = {step.text};
        // Silence then a forced quick via suspend/resume keeps every decode quick.
        request("setSuspended", {{"suspended", true}});
        // While the worker is suspended the chunk is buffered but not decoded, so the one decode
        // of this step happens at the resume.
        chunk(pcmTone(step.chunkSamples, 0.3), 10000);
        // Drops what the chunk itself caused, so the counts below belong to the resume alone.
        host.take();
        request("setSuspended", {{"suspended", false}});
        // In the evidence step the last sent end was 4 × 6400 = 25600. The 5599 samples before it
        // fall one short, and the single sample brings the end to 31200, exactly 5600 further on.
        const QVariantList ps = partials();
        const QVariantList vads = host.take("vad");
        SCOPED_TRACE(step.text.toStdString() + " " + std::to_string(step.chunkSamples));
        // An empty queue proves that the decode took place; without this check a step expecting no
        // partial would also pass if nothing had run.
        ASSERT_EQ(script().queue.size(), 0u) << "no decode ran";
        if (!step.partial) {
            EXPECT_TRUE(ps.isEmpty());
            // A decode that yields no partial still reports the voice activity, so the app keeps
            // hearing from the worker.
            EXPECT_EQ(vads.size(), 1);
            continue;
        }
        const QVariantMap p = only(ps);
        EXPECT_EQ(p.value("observationSequence").toLongLong(), ++sequence);
        EXPECT_EQ(p.value("evidenceOnly").toBool(), step.evidence);
        EXPECT_EQ(p.value("text"), step.text);
        // Resent evidence comes with a voice activity message, while a new text goes out alone.
        EXPECT_EQ(vads.size(), step.evidence ? 1 : 0);
    }
}

// Three empty decodes soon after speech start the back-off of the normal profile. The clock moves
// just 20 ms per chunk, so all three fall within the 0.9 s speech hold, outside which they would
// not count.
TEST_F(DecodeWorkerTest, EmptyDecodesBackOffSlowDecodingUntilSpeechReturns)
{
    initAndStart();
    chunk(pcmTone(6400), 20000);  // onset: quick decode, empty #1
    for (int i = 0; i < 2; ++i) { // two resumes with new silent audio: empty #2 and #3
        request("setSuspended", {{"suspended", true}});
        chunk(pcmSilence(6400), 20000);
        request("setSuspended", {{"suspended", false}});
    }
    EXPECT_EQ(script().windowSizes.size(), 3u);
    EXPECT_TRUE(worker.voiceActivity().isInBackoff(host.steady));
    // With speech still held as active, the idle decode below can be eligible through the back-off
    // alone.
    EXPECT_TRUE(worker.voiceActivity().isSpeechActive(host.steady));

    // In the back-off: no slow decode, but idle decodes become eligible.
    script().queue = {"noise"};
    // Five chunks of 6400 make 32000 samples, the 2 s of new audio an idle decode asks for.
    for (int i = 0; i < 5; ++i)
        chunk(pcmSilence(6400), 100000);
    tick(10000);
    const QVariantMap p = only(partials());
    EXPECT_EQ(p.value("decodeKind"), "idle");
    EXPECT_EQ(p.value("usedIdleDecode"), true);
    EXPECT_EQ(p.value("contextSamples").toInt(), 12000);

    // A speech chunk ends the back-off at once.
    chunk(pcmTone(3200), 0);
    EXPECT_FALSE(worker.voiceActivity().isInBackoff(host.steady));
}

TEST_F(DecodeWorkerTest, SlowDecodeNeverRunsTwiceAtOneCursorAndFailuresReleaseIt)
{
    // Takes away the limits on slow decodes and puts quick ones out of reach, so the check for a
    // repeated position is the one thing that can stop the second tick.
    QVariantMap normal{{"slowMinNewSamples", 0}, {"slowDecodeIntervalUs", 0}, {"quickMinNewSamples", 1000000}};
    initAndStart({{"tuningConfig", QVariantMap{{"normal", normal}}}});
    script().function = [](const std::vector<float> &s) { return QString("n%1").arg(s.size()); };
    chunk(pcmTone(12800), 0);
    tick(0);
    tick(0);
    EXPECT_EQ(script().windowSizes.size(), 1u); // second was a duplicate cursor
    EXPECT_EQ(only(partials()).value("decodeKind"), "slow");

    // A failing slow decode sends nothing and lets the same position be decoded again.
    chunk(pcmTone(3200, 0.3, 12800), 0);
    // The failed decode has already claimed its position and must give it up again, or the next
    // tick would take it for a duplicate and the audio would wait for new samples.
    script().throwNext = true;
    tick(0);
    // Nothing of any type is sent for a failed decode, neither an error nor voice activity.
    EXPECT_TRUE(host.take().isEmpty());
    tick(0);
    // One successful decode, one that threw and its repeat.
    EXPECT_EQ(script().windowSizes.size(), 3u);
    // The repeat covers the audio of the failed decode: 12800 + 3200 = 16000.
    EXPECT_EQ(only(partials()).value("audioWindowEndSample").toInt(), 16000);
}

// Follows the timer, the profile and the forced decodes together, because a profile switch touches
// all three: it changes the configuration, restarts the tick and asks for a quick decode when
// there is new audio.
TEST_F(DecodeWorkerTest, ResumeAndProfileSwitchesForceQuickDecodesAndRestartTheTick)
{
    initAndStart({{"debugLifecyclePort", true}});
    EXPECT_EQ(host.timerPeriodUs, 140000);
    script().function = [](const std::vector<float> &s) { return QString("w%1").arg(s.size()); };

    // Resuming with an empty buffer only clears the flag.
    request("setSuspended", {{"suspended", true}});
    request("setSuspended", {{"suspended", false}});
    EXPECT_FALSE(worker.isSuspended());
    // There is no audio to decode yet, so the resume must not run the recogniser.
    EXPECT_TRUE(script().windowSizes.empty());

    request("setSuspended", {{"suspended", true}});
    chunk(pcmSilence(6400));
    request("setSuspended", {{"suspended", false}});
    // The chunk was silent, so there was no onset; the decode comes from the resume.
    EXPECT_EQ(only(partials()).value("decodeKind"), "quick");

    // 3200 samples are too few for an unforced quick decode, so the one that follows is due to the
    // switch.
    chunk(pcmSilence(3200));
    const int starts = host.timerStarts;
    request("setDecodeProfile", {{"profile", "responsive"}});
    EXPECT_EQ(host.timerPeriodUs, 120000);
    EXPECT_EQ(host.timerStarts, starts + 1);
    QVariantMap p = only(partials());
    EXPECT_EQ(p.value("decodeKind"), "quick");
    EXPECT_EQ(p.value("decodeProfile"), "responsive");
    EXPECT_EQ(p.value("contextSamples").toInt(), 19200);
    // The switch reaches the speech detector as well, whose hold drops from 0.9 s to 0.7 s.
    EXPECT_EQ(worker.voiceActivity().silenceHoldUs(), 700000);

    // An unfamiliar profile name is answered by falling back to normal, and so is a missing one
    // further down.
    request("setDecodeProfile", {{"profile", "somethingElse"}});
    EXPECT_EQ(worker.profile(), RealtimeDecodeProfile::normal);
    EXPECT_EQ(host.timerPeriodUs, 140000);

    // While suspended the configuration changes but the timer keeps its period.
    request("setSuspended", {{"suspended", true}});
    request("setDecodeProfile", {{"profile", "responsive"}});
    EXPECT_EQ(worker.profileConfig().tickIntervalUs, 120000);
    EXPECT_EQ(host.timerPeriodUs, 140000);
    request("setDecodeProfile", {});
    EXPECT_EQ(worker.profile(), RealtimeDecodeProfile::normal);

    QStringList triggers;
    for (const QVariant &m : host.debugMessages)
        if (m.toMap().value("kind") == "onDemandRequested")
            triggers << m.toMap().value("trigger").toString();
    // Two triggers for several resumes and switches: those with an empty buffer or with no chunk
    // since the last decode asked for nothing.
    EXPECT_EQ(triggers, QStringList({"resume", "profile"}));
}

// Covers what happens to audio at the edges: before a start, after a stop, split in the middle of
// a sample, missing its data, or received with no recogniser to decode it.
TEST_F(DecodeWorkerTest, ChunksOutsideAStreamAndOddByteCounts)
{
    ASSERT_EQ(request("init", {{"skipRecognizerInitializationForTesting", true}}).value("type"), "result");
    chunk(pcmTone(3200)); // before start: dropped, the detector never sees it
    EXPECT_EQ(worker.totalReceived(), 0);
    // The peak would be about 0.3 if the dropped chunk had reached the detector.
    EXPECT_EQ(worker.voiceActivity().snapshot().peak, 0);
    ASSERT_EQ(request("start").value("type"), "result");

    // The same PCM split at odd byte offsets gives exactly the same samples.
    const QByteArray pcm = pcmTone(1000, 0.5);
    int offset = 0;
    // The sizes add up to 2000 bytes, or 1000 samples. The first chunk holds half a sample, so the
    // worker has to keep the odd byte and join it to the next chunk; losing it would shift all
    // later samples by one byte.
    for (int size : {1, 333, 2, 901, 763}) {
        chunk(pcm.mid(offset, size), 0);
        offset += size;
    }
    ASSERT_EQ(offset, pcm.size());
    EXPECT_EQ(worker.totalReceived(), 1000);
    const std::vector<float> got = worker.buffer().readLatest(1000);
    for (int i = 0; i < 1000; ++i) {
        // The bytes go through unsigned types so that the sign of the low byte can't spill into
        // the high one.
        const auto value = qint16(quint16(quint8(pcm[2 * i])) | quint16(quint8(pcm[2 * i + 1])) << 8);
        // Dividing by 32768 is exact in floating point, so the values can be compared without a
        // tolerance: 16384 becomes 0.5.
        ASSERT_EQ(got[size_t(i)], float(value) / 32768.0f) << i;
    }
    worker.handleMessage({{"type", "chunk"}, {"payload", QVariantMap{}}}); // no data: ignored
    EXPECT_TRUE(host.messages.isEmpty());

    // Without a recogniser the worker ingests and detects but never decodes.
    chunk(pcmTone(16000));
    tick();
    EXPECT_TRUE(worker.voiceActivity().isSpeechActive(host.steady - 100000));
    // No recogniser means no decode attempt that could report, so not even voice activity messages
    // are sent.
    EXPECT_TRUE(host.take().isEmpty());

    request("stop");
    EXPECT_FALSE(host.timerActive);
    chunk(pcmTone(3200));
    // The stop set the count back to 0, and the chunk after it was dropped.
    EXPECT_EQ(worker.totalReceived(), 0);
}

// Goes through init again and again on one worker, so each step also shows that a failure before
// it left the worker usable. Replies carry either a result or an error message, matched by the
// request id.
TEST_F(DecodeWorkerTest, RequestRepliesAndInitFailures)
{
    // An unknown type with an id is refused at once; without an id it is ignored.
    // Chunks get no reply; a result without an id carries null.
    worker.handleMessage({{"type", "bogus"}, {"requestId", 1}});
    worker.handleMessage({{"type", "bogus"}});
    worker.handleMessage({{"type", "stop"}});
    // Three messages but two replies: the unknown type without an id is passed over, while stop is
    // carried out and answered even without one.
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages[0].toMap(),
              (QVariantMap{{"type", "error"}, {"requestId", 1}, {"message", "Unknown request type: bogus"}}));
    EXPECT_TRUE(host.messages[1].toMap().value("requestId").isNull());
    EXPECT_EQ(host.messages[1].toMap().value("result"), true);
    host.take();

    const QVariantMap badTuning =
        request("init", {{"tuningConfig", QVariantMap{{"normal", QVariantMap{{"tickIntervalUs", "fast"}}}}}});
    EXPECT_EQ(badTuning.value("type"), "error");
    // The message names the offending key, so a bad tuning value can be found in the payload.
    EXPECT_TRUE(badTuning.value("message").toString().contains("tickIntervalUs"));

    const QVariantMap noModel = request("init", {{"tokensFilePath", "/t"}, {"language", "en"}});
    EXPECT_EQ(noModel.value("type"), "error");
    EXPECT_TRUE(noModel.value("message").toString().contains("modelFilePath"));

    const QVariantMap files{{"modelFilePath", "/m"}, {"tokensFilePath", "/t"}, {"language", "auto"}};
    // Binding the library comes before creating the recogniser and has an error text of its own,
    // so the two causes can be told apart.
    backend->bound = false;
    EXPECT_EQ(request("init", files).value("message"), "Please initialize sherpa-onnx first");
    backend->bound = true;
    ASSERT_EQ(request("init", files).value("type"), "result");
    EXPECT_EQ(backend->lastSettings.language, "auto");
    EXPECT_TRUE(worker.hasRecognizer());

    // A failed init frees the earlier recogniser; the worker goes on without one.
    backend->createFails = true;
    // The text must match the one the process test expects from the real library.
    EXPECT_EQ(request("init", files).value("message"), "Failed to create offline recognizer. Please check your config");
    EXPECT_FALSE(worker.hasRecognizer());
    EXPECT_EQ(request("start").value("type"), "result");

    // Init replaces the buffer with one of maxBufferSeconds x sampleRate samples.
    backend->createFails = false;
    request("init", {{"skipRecognizerInitializationForTesting", true}, {"maxBufferSeconds", 2}, {"sampleRate", 8000}});
    // 2 s × 8000 samples per second = 16000.
    EXPECT_EQ(worker.buffer().capacity(), 16000);
    request("init", {{"skipRecognizerInitializationForTesting", true}, {"maxBufferSeconds", -1}});
    // A negative length is taken as an empty buffer, not an error.
    EXPECT_EQ(worker.buffer().capacity(), 0);

    // A start without a stream id is stream 1; dispose closes the command port.
    QVariantMap withBuffer = files;
    // A usable buffer has to be asked for again, since the init before this one left a capacity of
    // 0.
    withBuffer.insert("maxBufferSeconds", 8);
    request("init", withBuffer);
    request("start");
    script().queue = {"x"};
    chunk(pcmTone(6400));
    EXPECT_EQ(only(partials()).value("streamId").toInt(), 1);
    EXPECT_EQ(request("dispose").value("type"), "result");
    EXPECT_FALSE(worker.hasRecognizer());
    EXPECT_TRUE(worker.isDisposed());
    // After a dispose there is no reply at all, not even an error, so the helper finds nothing and
    // returns an empty map.
    EXPECT_TRUE(request("start").isEmpty());
}

// Starts from inputs that make all three kinds due and takes the reasons away one by one, which
// lays bare the order of preference: quick, then idle, then slow.
TEST(DecodeSchedule, QuickThenIdleThenSlowWithContextByKind)
{
    const DecodeProfileConfig c = DecodeProfileConfig::defaultNormal();
    DecodeScheduleInputs in;
    in.bufferedSamples = 64000;
    in.newSinceQuick = 6400;
    in.newSinceSlow = 12800;
    in.idleNew = 32000;
    // This interval and the idle one below sit exactly on their limits, so the later steps can
    // switch a kind off by taking away a single microsecond.
    in.sinceLastSlowUs = 1500000;
    in.sinceLastIdleUs = 5000000;
    in.speechActive = true;
    in.highCostEligible = true;
    in.idleEligible = true;
    in.pendingTrigger = SherpaOnDemandQuickTrigger::resume;
    DecodeScheduleDecision d = decideDecodeSchedule(in, c);
    EXPECT_TRUE(d.quickDue && d.slowDue && d.idleDue);
    EXPECT_EQ(d.kind, SherpaDecodeScheduleKind::quick);
    // A decode that answers a pending trigger uses it up; the forced one below had no trigger to
    // use.
    EXPECT_TRUE(d.consumedOnDemand);
    EXPECT_EQ(d.contextSamples, 24000);

    in.pendingTrigger.reset();
    in.forceQuick = true;
    d = decideDecodeSchedule(in, c);
    EXPECT_EQ(d.kind, SherpaDecodeScheduleKind::quick);
    EXPECT_FALSE(d.consumedOnDemand);

    in.forceQuick = false;
    // New audio alone does not make a quick decode: with neither a trigger nor force, the choice
    // falls to idle although 6400 samples are waiting.
    EXPECT_EQ(decideDecodeSchedule(in, c).kind, SherpaDecodeScheduleKind::idle);
    in.sinceLastIdleUs = 4999999;
    d = decideDecodeSchedule(in, c);
    EXPECT_EQ(d.kind, SherpaDecodeScheduleKind::slow);
    EXPECT_EQ(d.contextSamples, 64000);
    in.sinceLastSlowUs = 1499999;
    d = decideDecodeSchedule(in, c);
    EXPECT_EQ(d.kind, SherpaDecodeScheduleKind::none);
    // With nothing due the context is 0, so no window is asked for.
    EXPECT_EQ(d.contextSamples, 0);
}

// Speech that has ended still counts as trailing if it lies within the decoded window: 12000
// samples at 16000 per second reach back 0.75 s, so 750000 is trailing and 800000 is idle. Longer
// windows are capped at 1.8 s, which is why 64000 samples, or 4 s, still turn idle at 1800001. A
// context or rate of 0 gives idle, so no division by zero can arise.
TEST(DecodeSchedule, ObservationOrigin)
{
    struct Case {
        qint64 context;
        int rate;
        bool active;
        std::optional<qint64> since;
        SpeechObservationOrigin origin;
    } cases[] = {
        {12000, 16000, false, 800000, SpeechObservationOrigin::idle},
        {12000, 16000, false, 700000, SpeechObservationOrigin::trailingSpeech},
        {12000, 16000, false, 750000, SpeechObservationOrigin::trailingSpeech},
        {64000, 16000, false, 1800000, SpeechObservationOrigin::trailingSpeech},
        {64000, 16000, false, 1800001, SpeechObservationOrigin::idle},
        {12000, 16000, true, std::nullopt, SpeechObservationOrigin::active},
        {12000, 16000, false, std::nullopt, SpeechObservationOrigin::idle},
        {0, 16000, false, 0, SpeechObservationOrigin::idle},
        {12000, 0, false, 0, SpeechObservationOrigin::idle},
    };
    for (const Case &c : cases)
        EXPECT_EQ(observationOriginFor(c.context, c.rate, c.active, c.since), c.origin)
            << c.context << " " << c.since.value_or(-1);
}

TEST_F(DecodeWorkerTest, SilenceAfterSpeechGivesIdleAndTrailingDecodes)
{
    initAndStart();
    // The counter makes each text new, so no decode is held back as a repeat.
    script().function = [n = 0](const std::vector<float> &) mutable { return QString("text %1").arg(++n); };
    chunk(pcmTone(6400), 100000); // onset: a quick decode
    QVariantList idle;
    for (int i = 0; i < 45; ++i) { // 9 s of silence, ticking in between
        chunk(pcmSilence(3200), 100000);
        tick(100000);
        for (const QVariant &p : partials())
            if (p.toMap().value("decodeKind") == "idle")
                idle << p;
    }
    // Idle decodes need 2 s of audio since speech ended and run at most every 5 s.
    ASSERT_EQ(idle.size(), 2);
    // Each window is a full 12000 samples, or 0.75 s, and the last speech is further back than
    // that, hence the idle origin.
    for (const QVariant &v : idle) {
        const QVariantMap p = v.toMap();
        EXPECT_EQ(p.value("usedIdleDecode"), true);
        EXPECT_EQ(p.value("contextSamples").toInt(), 12000);
        EXPECT_EQ(p.value("observationOrigin"), "idle");
        EXPECT_EQ(p.value("speechActive"), false);
        EXPECT_EQ(p.value("audioWindowEndSample").toLongLong() - p.value("audioWindowStartSample").toLongLong(), 12000);
    }
    EXPECT_GE(idle[1].toMap().value("emittedAtMicros").toLongLong() -
                  idle[0].toMap().value("emittedAtMicros").toLongLong(),
              5000000);

    // A quick decode shortly after speech ends covers it: trailing speech.
    chunk(pcmTone(3200), 0);
    // Throws away what the tone itself produced, so the check below sees the resume's decode
    // alone.
    partials();
    request("setSuspended", {{"suspended", true}});
    // One second is past the 0.9 s hold, so speech is no longer active, yet within the 1.5 s a
    // quick decode looks back over. That gap is what makes the result trailing speech.
    host.advance(1000000);
    chunk(pcmSilence(6400), 0);
    request("setSuspended", {{"suspended", false}});
    const QVariantMap p = only(partials());
    EXPECT_EQ(p.value("decodeKind"), "quick");
    EXPECT_EQ(p.value("observationOrigin"), "trailingSpeech");
    EXPECT_EQ(p.value("speechActive"), false);
}

// Intervals and holds must be measured on the steady clock. If the worker used the wall clock, a
// step back of an hour would stall slow decodes for that long, and a step forward would end the
// speech hold at once.
TEST_F(DecodeWorkerTest, SystemClockStepsNeitherStallNorHurryDecoding)
{
    initAndStart();
    script().function = [](const std::vector<float> &s) { return QString("t%1").arg(s.size()); };
    QStringList kinds;
    QList<qint64> emitted;
    for (int i = 0; i < 60; ++i) { // 12 s of speech; the system clock jumps back an hour half-way
        if (i == 30)
            host.wallUs -= 3600LL * 1000000;
        chunk(pcmTone(3200, 0.3, i * 3200), 100000);
        tick(100000);
        for (const QVariant &v : partials()) {
            kinds << v.toMap().value("decodeKind").toString();
            emitted << v.toMap().value("emittedAtMicros").toLongLong();
        }
    }
    // The same cadence as without the step: slow decodes go on after it.
    EXPECT_GE(kinds.count("slow"), 6);
    // The same bounds as in the cadence test without a clock step.
    EXPECT_LE(kinds.count("slow"), 8);
    // emittedAtMicros alone follows the wall clock.
    EXPECT_LT(emitted.last(), emitted.first());

    // A jump forward during speech does not end the speech hold.
    host.wallUs += 3600LL * 1000000;
    chunk(pcmSilence(1600), 0);
    // On the steady clock the last speech is 0.2 s ago, inside the 0.9 s hold, though the wall
    // clock says more than an hour.
    EXPECT_TRUE(worker.voiceActivity().isSpeechActive(host.steady));
}
