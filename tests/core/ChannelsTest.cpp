/*
 * Passes values through the message codec, and method calls and raw messages between named
 * endpoints of one hub, and checks what arrives on the other side. The codec tests hold the
 * results against a reference: the original values, Qt's own CBOR tree, or, for the decoder that
 * remembers large items, the plain decoding function. That decoder is fed a sequence of messages,
 * where the outcome of one depends on those before it. The channel tests set a handler on one
 * endpoint, call from another and wait for the reply, since results are not delivered inside the
 * call. A call that finds no handler ends as not implemented instead of staying open.
 */
#include "core/BinaryMessenger.h"
#include "core/MessageCodec.h"
#include "core/MethodChannel.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QDateTime>
#include <QPointF>
#include <QThread>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

TEST(ChannelsTest, CodecRoundTripsEveryValueKind)
{
    // The values sit where types blur: 2.0 could come back as the integer 2, and 1 << 60 is a
    // power of two that a double holds exactly. Comparing values alone would miss such a change,
    // so the type ids are checked as well.
    const QVariantMap message{
        {QStringLiteral("flag"), false},
        {QStringLiteral("integer"), qint64(1) << 60},
        {QStringLiteral("negative"), -7},
        {QStringLiteral("wholeDouble"), 2.0},
        {QStringLiteral("double"), 0.1},
        {QStringLiteral("null"), QVariant::fromValue(nullptr)},
        {QStringLiteral("text"), QStringLiteral("台本 ✓")},
        {QStringLiteral("bytes"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("a"), QVariantList{}, QVariantMap{}}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("inner"), true}}},
    };
    bool ok = false;
    const QVariantMap decoded = decodeMessage(encodeMessage(message), &ok).toMap();
    ASSERT_TRUE(ok);
    EXPECT_EQ(decoded.keys(), message.keys());
    EXPECT_EQ(decoded[QStringLiteral("flag")].typeId(), QMetaType::Bool);
    EXPECT_EQ(decoded[QStringLiteral("integer")].typeId(), QMetaType::LongLong);
    EXPECT_EQ(decoded[QStringLiteral("integer")].toLongLong(), qint64(1) << 60);
    EXPECT_EQ(decoded[QStringLiteral("negative")].toLongLong(), -7);
    EXPECT_EQ(decoded[QStringLiteral("wholeDouble")].typeId(), QMetaType::Double);
    EXPECT_EQ(decoded[QStringLiteral("double")].toDouble(), 0.1);
    // Reading a missing key of a const map gives an invalid QVariant, which also counts as null.
    // Only contains() tells a null that was carried across from a key that was lost.
    EXPECT_TRUE(decoded.contains(QStringLiteral("null")));
    EXPECT_TRUE(decoded[QStringLiteral("null")].isNull());
    EXPECT_FALSE(decoded.contains(QStringLiteral("missing")));
    for (const char *key : {"text", "bytes", "list", "map"})
        EXPECT_EQ(decoded[QLatin1String(key)], message[QLatin1String(key)]) << key;

    // An invalid QVariant is not a null, and values that cannot cross arrive as nothing.
    const QVariantList odd =
        decodeMessage(encodeMessage(QVariantList{QVariant(), QVariant(QPointF(1, 2))}), &ok).toList();
    ASSERT_TRUE(ok);
    ASSERT_EQ(odd.size(), 2);
    EXPECT_FALSE(odd[0].isValid());
    EXPECT_FALSE(odd[1].isValid());

    // A CBOR message cannot begin with the break byte 0xff. The length is passed because the
    // second byte is zero and would end the string early.
    decodeMessage(QByteArray("\xff\x00", 2), &ok);
    EXPECT_FALSE(ok);
}

namespace {
// Writes CBOR item by item, for messages that no QVariantMap can hold: a key given twice, a key
// that is a number, or a value with a tag.
QByteArray cbor(const std::function<void(QCborStreamWriter &)> &write)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    write(writer);
    return bytes;
}

// The text of a decoded message: itself, or at text or args/text.
QString textOf(const QVariant &message)
{
    if (message.typeId() == QMetaType::QString)
        return message.toString();
    const QVariantMap map = message.toMap();
    // A map without args is searched at its own top level. When the shape is different, as after a
    // failed decode, the conversions give empty maps and the result is an empty text.
    const QVariant args = map.value(QStringLiteral("args"));
    return (args.isValid() ? args.toMap() : map).value(QStringLiteral("text")).toString();
}

// The list at args/breaks of a decoded message, or the message itself when it is one.
QVariantList listOf(const QVariant &message)
{
    if (message.typeId() == QMetaType::QVariantList)
        return message.toList();
    // A missing step gives an empty map or list, so a message without breaks counts as an empty
    // list and leaves previousList in the loop below alone.
    return message.toMap().value(QStringLiteral("args")).toMap().value(QStringLiteral("breaks")).toList();
}
} // namespace

TEST(ChannelsTest, ADecoderKeepingLargeItemsDecodesAsTheCodecAndSharesRepeatedTextsAndLists)
{
    // Texts from 16 bytes on are kept: heads of 1, 2, 3 and 5 bytes, and multi-byte characters.
    const QString script = QStringLiteral("台本 line one\nline two ✓ ") + QString(300, QLatin1Char('a'));
    // The edit keeps the length, so a decoder that compared only sizes would wrongly hand back the
    // earlier script.
    const QString edited = QString(script).replace(150, 1, QLatin1Char('b'));
    // Each of these characters takes 3 bytes in UTF-8, so the text is 210000 bytes long. That is
    // more than two length bytes can express and forces the 5-byte head.
    const QString huge = QString(70000, QChar(0x4eca));
    const auto call = [](const QString &text, qint64 sequence, const QVariantList &breaks = {1, 2}) {
        return encodeMessage(
            QVariantMap{{QStringLiteral("method"), QStringLiteral("snapshot")},
                        {QStringLiteral("args"), QVariantMap{{QStringLiteral("text"), text},
                                                             {QStringLiteral("sequence"), sequence},
                                                             {QStringLiteral("breaks"), breaks},
                                                             {QStringLiteral("title"), QStringLiteral("Talk")}}}});
    };
    // Lists from 8 items on are kept: numbers of every head size, and one holding other kinds.
    QVariantList breaks;
    // The offsets lie on the edges of CBOR's number sizes: 23 fits in the head byte, 24 and 255
    // need one more byte, 256 two, 70000 four and 1 << 40 eight. Negative n is stored as -1 - n,
    // so -300 is written as 299.
    for (qint64 offset : {0LL, 23LL, 24LL, 255LL, 256LL, 70000LL, qint64(1) << 40, -1LL, -300LL})
        breaks.append(offset);
    QVariantList editedBreaks = breaks;
    // 256 and 257 take the same number of bytes, so the edited list differs from the first in
    // content but not in encoded size.
    editedBreaks[4] = 257;
    QVariantList nested = breaks;
    nested.append(QVariantList{QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}, 2.5, true,
                               QVariant::fromValue(nullptr), QByteArray("\x01")});
    nested.append(script);
    QByteArray brokenBreaks = call(script, 30, breaks);
    // Keeps everything up to 8 bytes before the word "sequence", which follows breaks because the
    // keys are sorted. Going back, those 8 bytes are the key's head (1), -300 (3), -1 (1) and the
    // last 3 of the 9 bytes of 1 << 40, so the message ends inside a number of the list.
    brokenBreaks.chop(brokenBreaks.size() - brokenBreaks.indexOf("sequence") + 8);
    // A non-shortest head (four length bytes for a short text), as another writer may send it.
    const auto longHead = [](const QByteArray &utf8) {
        QByteArray bytes("\xa1\x64text\x7a", 7);
        // CBOR lengths go highest byte first. The script has 329 bytes, 29 for its first line and
        // a bit and 300 for the run of a, so the four bytes are 00 00 01 49.
        for (int shift : {24, 16, 8, 0})
            bytes.append(char((utf8.size() >> shift) & 0xff));
        return bytes + utf8;
    };
    const QByteArray scriptUtf8 = script.toUtf8();
    QByteArray brokenTail = call(script, 9);
    // args sorts before method, so the lost bytes are the end of "snapshot". The script itself is
    // complete by then, yet the message as a whole must fail.
    brokenTail.chop(3);

    struct Case {
        const char *name;
        QByteArray bytes;
        bool sharesPrevious;     // args/text shares the text decoded by the message before
        bool sharesList = false; // args/breaks shares the list decoded by the message before
    };
    // The order is part of the test: each flag refers to the last large text or list decoded
    // before, so inserting or moving a case changes what its successors should share. Short and
    // broken messages do not count as such, which is why the huge text is expected to be shared
    // again after three of them.
    const std::vector<Case> cases{
        {"first script", call(script, 1), false},
        {"same script, new position", call(script, 2), true},
        {"again", call(script, 3), true},
        {"one character edited", call(edited, 4), false},
        {"edited again", call(edited, 5), true},
        {"back to the first", call(script, 6), false},
        {"shorter", call(script.left(40), 7), false},
        {"a huge one", call(huge, 8), false},
        {"the huge one again", call(huge, 9), true},
        {"cut short after the text", brokenTail, false},
        {"not CBOR", QByteArray("\xff\x00", 2), false},
        {"short message", call(QStringLiteral("hi"), 10), false},
        {"the huge one after others", call(huge, 11), true},
        // A later duplicate key replaces the kept text's value, as in the codec.
        {"duplicate key", cbor([&](QCborStreamWriter &w) {
             w.startMap(2);
             w.append(QStringLiteral("text"));
             w.append(huge);
             w.append(QStringLiteral("text"));
             // The empty second value leaves no large text in the result, so previous still refers
             // to the huge one and the next case can expect to share it.
             w.append(QString());
             w.endMap();
         }),
         false},
        {"the huge one after the duplicate", call(huge, 12), true},
        {"after a long list",
         encodeMessage(QVariantMap{{QStringLiteral("a"), QVariantList(40, 1)}, {QStringLiteral("text"), huge}}), false},
        {"large text in a list", encodeMessage(QVariantList{huge, 1}), false},
        {"tagged value first", cbor([&](QCborStreamWriter &w) {
             w.startMap(2);
             w.append(QStringLiteral("a"));
             w.append(QCborTag(32));
             w.append(QStringLiteral("https://example.org"));
             w.append(QStringLiteral("text"));
             w.append(huge);
             w.endMap();
         }),
         false},
        {"integer key", cbor([&](QCborStreamWriter &w) {
             w.startMap(1);
             w.append(7);
             // No key named text exists here, so textOf finds nothing and the large value is
             // compared only through the whole decoded message.
             w.append(huge);
             w.endMap();
         }),
         false},
        {"long head", longHead(scriptUtf8), false},
        {"long head again", longHead(scriptUtf8), true},
        {"long head cut inside the text", longHead(scriptUtf8).chopped(10), false},
        {"top-level text", encodeMessage(script), true},
        {"long breaks", call(script, 20, breaks), true, false},
        {"same breaks, new position", call(script, 21, breaks), true, true},
        {"one break edited", call(script, 22, editedBreaks), true, false},
        {"edited breaks again", call(script, 23, editedBreaks), true, true},
        {"edited breaks with another text", call(edited, 24, editedBreaks), false, true},
        {"breaks shortened", call(edited, 25, editedBreaks.mid(0, 8)), true, false},
        {"breaks holding lists, maps and texts", call(edited, 26, nested), true, false},
        {"those again", call(edited, 27, nested), true, true},
        {"top-level list", encodeMessage(nested), false, true},
        {"cut short inside the breaks", brokenBreaks, false, false},
        {"breaks after a broken message", call(script, 31, nested), false, true},
    };
    // One decoder serves all the cases, because what it keeps from message to message is being
    // tested. The 16 bytes and 8 items appear again as the thresholds in the loop, and the two
    // places have to change together.
    MessageDecoder decoder(16, 8);
    QString previous;
    QVariantList previousList;
    for (const Case &c : cases) {
        bool expectedOk = false;
        // The flags start out different, so if neither decoder wrote its flag the comparison below
        // would fail instead of passing by accident.
        bool ok = !expectedOk;
        const QVariant expected = decodeMessage(c.bytes, &expectedOk);
        const QVariant value = decoder.decode(c.bytes, &ok);
        EXPECT_EQ(ok, expectedOk) << c.name;
        EXPECT_EQ(value, expected) << c.name;
        // QVariant compares numbers across types, so 2 and 2.0 count as equal. Encoding both
        // results again shows a difference in type.
        EXPECT_EQ(encodeMessage(value), encodeMessage(expected)) << c.name;
        const QString text = textOf(value);
        // Equal addresses mean one shared buffer, and constData() reads the address without
        // detaching. Only an expected share is checked; a false flag asserts nothing.
        if (c.sharesPrevious) {
            EXPECT_EQ(text.constData(), previous.constData()) << c.name;
        }
        // The size is counted in UTF-8 bytes, not in characters. Holding the text in previous also
        // keeps its buffer alive, so a new text cannot land on the same address and look shared.
        if (text.toUtf8().size() >= 16)
            previous = text;
        const QVariantList list = listOf(value);
        if (c.sharesList) {
            EXPECT_EQ(list.constData(), previousList.constData()) << c.name;
        }
        // The list cut to its first 8 items just reaches this threshold and so becomes the one to
        // compare with.
        if (list.size() >= 8)
            previousList = list;
    }
    // The decoder still gives the right text after the whole sequence, here without a flag to
    // report success.
    EXPECT_EQ(textOf(decoder.decode(call(script, 12))), script);
}

namespace {
// The hub is declared first because the messengers take a reference to it while they are built; it
// is then also destroyed last.
struct Endpoints {
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger mainEngine{QStringLiteral("main"), hub};
    BinaryMessenger output{QStringLiteral("output"), hub};
};

// Turns the asynchronous call into a plain return value. If no result comes in time the
// expectation fails and an error result is returned, so a caller can read it without checking.
MethodResult invokeAndWait(const MethodChannel &channel, const QString &method, const QVariant &arguments = {})
{
    std::optional<MethodResult> result;
    channel.invokeMethod(method, arguments, [&](const MethodResult &r) { result = r; });
    EXPECT_FALSE(result) << "results are never delivered inside invokeMethod";
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(MethodResult::error(QStringLiteral("timeout")));
}
} // namespace

TEST(ChannelsTest, EncodingWritesTheSameBytesAsTheCborTree)
{
    const QVariantMap message{{"text", QStringLiteral("今日は\nhello \u00e9")},
                              {"count", qlonglong(-7)},
                              {"ratio", 2.0},
                              {"on", true},
                              {"none", QVariant::fromValue(nullptr)},
                              {"list", QVariantList{1, QStringLiteral("x"), QVariantList{}}},
                              {"nested", QVariantMap{{"b", 1}, {"a", QVariantHash{{"k", 2}}}}},
                              {"bytes", QByteArray("\x01\x02")}};
    // Qt's tree is the reference for the exact bytes, so changes to the encoder have to keep key
    // order, number sizes and heads.
    EXPECT_EQ(encodeMessage(message), QCborValue::fromVariant(message).toCbor());

    // Script-sized texts take another path; a smaller one after a larger reuses its buffer.
    const QString big = QString(30000, QChar(0x4eca)) + QStringLiteral("\U0001F600") + QChar(0xd800) +
                        QStringLiteral("x") + QChar(0xdc00) + QString(20000, QLatin1Char('a'));
    // The first text has 50005 UTF-16 units, including a surrogate pair and two lone halves that
    // have no UTF-8 form of their own. The second is cut to 18000 units of 3 bytes each, and the
    // third has one byte per character.
    for (const QString &text : {big, big.left(18000), QString(40000, QLatin1Char('b'))}) {
        const QVariantMap large{{"text", text}, {"after", QStringLiteral("tail")}};
        EXPECT_EQ(encodeMessage(large), QCborValue::fromVariant(large).toCbor()) << text.size();
    }
}

TEST(ChannelsTest, MethodResultsAreToldApart)
{
    Endpoints e;
    const QString name = QStringLiteral("oratelle/macos_prompter_output/main");
    // The channel object is a temporary; the handler stays registered with the endpoint after it
    // is gone.
    MethodChannel(name, &e.host).setMethodCallHandler([](const MethodCall &call, MethodResultCallback respond) {
        if (call.method == QLatin1String("echo"))
            respond(MethodResult::success(call.arguments));
        else if (call.method == QLatin1String("fail"))
            respond(MethodResult::error(QStringLiteral("output_unavailable"), QStringLiteral("No output"),
                                        QVariantMap{{QStringLiteral("screen"), 2}}));
        else if (call.method == QLatin1String("throw"))
            throw std::runtime_error("broken handler");
        else if (call.method == QLatin1String("twice")) {
            respond(MethodResult::success(1));
            // Only the first answer counts: the caller below receives 1, and this one is dropped.
            respond(MethodResult::success(2));
        } else if (call.method == QLatin1String("silent")) {
            // Never responds.
        } else
            respond(MethodResult::notImplemented());
    });
    const MethodChannel caller(name, &e.mainEngine);
    const QVariantMap args{{QStringLiteral("enabled"), true}, {QStringLiteral("n"), 3}, {QStringLiteral("x"), 3.0}};

    const MethodResult echoed = invokeAndWait(caller, QStringLiteral("echo"), args);
    ASSERT_TRUE(echoed.isSuccess());
    // The decoded integers are 64-bit while args holds int. The maps are still equal because
    // QVariant compares numbers by value.
    EXPECT_EQ(echoed.value().toMap(), args);

    const MethodResult failed = invokeAndWait(caller, QStringLiteral("fail"));
    ASSERT_TRUE(failed.isError());
    EXPECT_EQ(failed.errorCode(), QStringLiteral("output_unavailable"));
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("No output"));
    EXPECT_EQ(failed.errorDetails().toMap().value(QStringLiteral("screen")).toInt(), 2);

    // An exception leaving the handler becomes an error result with the code "error" and the text
    // of what().
    EXPECT_EQ(invokeAndWait(caller, QStringLiteral("throw")),
              MethodResult::error(QStringLiteral("error"), QStringLiteral("broken handler")));
    EXPECT_EQ(invokeAndWait(caller, QStringLiteral("twice")), MethodResult::success(1));
    EXPECT_TRUE(invokeAndWait(caller, QStringLiteral("unknown")).isNotImplemented());
    // The handler returns without calling or keeping respond, and the caller is told not
    // implemented instead of waiting until the timeout.
    EXPECT_TRUE(invokeAndWait(caller, QStringLiteral("silent")).isNotImplemented());
    // A success carrying null is still a success.
    EXPECT_TRUE(invokeAndWait(caller, QStringLiteral("echo")).isSuccess());

    // No endpoint has a handler for this channel name.
    EXPECT_TRUE(
        invokeAndWait(MethodChannel(QStringLiteral("oratelle/device_info"), &e.mainEngine), QStringLiteral("getInfo"))
            .isNotImplemented());
}

TEST(ChannelsTest, RoutesByChannelBetweenEnginesAndTheHost)
{
    Endpoints e;
    const QString view = QStringLiteral("oratelle/macos_prompter_output/view");
    QStringList log;
    // Both sides of one channel: the host and the output engine each handle "view".
    MethodChannel(view, &e.host).setMethodCallHandler([&](const MethodCall &call, MethodResultCallback respond) {
        log << QStringLiteral("host:") + call.method;
        respond(MethodResult::success());
    });
    MethodChannel(view, &e.output).setMethodCallHandler([&](const MethodCall &call, MethodResultCallback respond) {
        log << QStringLiteral("output:") + call.method;
        respond(MethodResult::success());
    });
    // The output engine handles this name too, but its own call goes to the host and does not come
    // back to itself.
    EXPECT_TRUE(invokeAndWait(MethodChannel(view, &e.output), QStringLiteral("ready")).isSuccess());
    EXPECT_TRUE(invokeAndWait(MethodChannel(view, &e.host), QStringLiteral("snapshot")).isSuccess());
    EXPECT_EQ(log, QStringList({QStringLiteral("host:ready"), QStringLiteral("output:snapshot")}));

    // Messages keep their order.
    QList<int> order;
    e.host.setMessageHandler(QStringLiteral("seq"), [&](const QByteArray &m, BinaryReply reply) {
        order << m.toInt();
        reply(m);
    });
    int replies = 0;
    // All 50 are sent before the first wait, so they are under way together. Waiting after each
    // one would keep them in order whatever the hub did.
    for (int i = 0; i < 50; ++i)
        e.mainEngine.send(QStringLiteral("seq"), QByteArray::number(i),
                          [&](const std::optional<QByteArray> &) { ++replies; });
    ASSERT_TRUE(waitUntil([&] { return replies == 50; }));
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected << i;
    EXPECT_EQ(order, expected);

    // A removed handler or a destroyed engine means "no handler".
    MethodChannel(view, &e.host).setMethodCallHandler({});
    EXPECT_TRUE(invokeAndWait(MethodChannel(view, &e.output), QStringLiteral("ready")).isNotImplemented());
    // The outer optional says that the callback ran, the inner one is the reply it was given. No
    // handler is therefore a set outer value holding nullopt.
    std::optional<std::optional<QByteArray>> reply;
    {
        BinaryMessenger shortLived(QStringLiteral("short"), e.hub);
        shortLived.setMessageHandler(QStringLiteral("gone"),
                                     [](const QByteArray &, BinaryReply r) { r(QByteArray("x")); });
        // The endpoint still exists when the message is sent, but the block ends before anything
        // waits for delivery. The sender must get its answer all the same.
        e.mainEngine.send(QStringLiteral("gone"), QByteArray(), [&](const std::optional<QByteArray> &r) { reply = r; });
    }
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, std::nullopt);
}

TEST(ChannelsTest, AReplyKeptPastItsHubReachesNobody)
{
    // A handler keeps the reply (as a future still running does); the endpoints and the hub go,
    // and a new hub takes the old one's place.
    std::optional<MessageHub> hub(std::in_place);
    // Owned through pointers so that the test can end both endpoints and then the hub in a chosen
    // order.
    auto sender = std::make_unique<BinaryMessenger>(QStringLiteral("main"), *hub);
    auto receiver = std::make_unique<BinaryMessenger>(QStringLiteral("host"), *hub);
    BinaryReply kept;
    receiver->setMessageHandler(QStringLiteral("later"), [&](const QByteArray &, BinaryReply reply) { kept = reply; });
    // The callback shares ownership of the flag, so it may be kept or run late without pointing to
    // a dead local.
    const auto delivered = std::make_shared<bool>(false);
    sender->send(QStringLiteral("later"), QByteArray(),
                 [delivered](const std::optional<QByteArray> &) { *delivered = true; });
    ASSERT_TRUE(waitUntil([&] { return bool(kept); }));
    sender.reset();
    receiver.reset();
    hub.reset();
    // The optional builds the new hub in the same storage, so a reply that remembered only the old
    // address would find a live hub there. The newcomer takes the old sender's name for the same
    // reason: finding the sender by name would reach the wrong endpoint.
    hub.emplace();
    BinaryMessenger newcomer(QStringLiteral("main"), *hub);

    // Answered on a thread of its own: a reply stuck on a lock of the old hub fails here.
    std::promise<void> answered;
    std::future<void> done = answered.get_future();
    // Detached, because joining a stuck thread would hang the test, while this way the wait below
    // runs out and reports a failure.
    std::thread([kept, answered = std::move(answered)]() mutable {
        kept(QByteArray("late"));
        answered.set_value();
    }).detach();
    ASSERT_TRUE(waitUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Gives a delivery that was wrongly posted the chance to run before the flag is checked.
    drainEvents();
    EXPECT_FALSE(*delivered);
    EXPECT_EQ(hub->endpointNames(), QStringList{QStringLiteral("main")});

    // An endpoint may outlive its hub.
    auto shortHub = std::make_unique<MessageHub>();
    // There is nothing to compare here: the endpoint is destroyed at the end of the test, after
    // its hub, and that must not crash.
    BinaryMessenger left(QStringLiteral("left"), *shortHub);
    shortHub.reset();
}

TEST(ChannelsTest, EndpointsOnOtherThreadsHandleMessagesOnTheirOwnThread)
{
    MessageHub hub;
    BinaryMessenger local(QStringLiteral("main"), hub);
    QThread thread;
    thread.start();
    auto *remote = new BinaryMessenger(QStringLiteral("remote"), hub);
    // An object can be moved only from the thread it lives in, so this happens before any work is
    // handed to the new thread.
    remote->moveToThread(&thread);
    QThread *handlerThread = nullptr;
    // The handler is set on the endpoint's own thread. The blocking call makes sure it is in place
    // before the first message and that the captured locals are still valid.
    QMetaObject::invokeMethod(
        remote,
        [&] {
            MethodChannel(QStringLiteral("remote/echo"), remote)
                .setMethodCallHandler([&](const MethodCall &call, MethodResultCallback respond) {
                    handlerThread = QThread::currentThread();
                    respond(MethodResult::success(call.arguments));
                });
        },
        Qt::BlockingQueuedConnection);

    QThread *replyThread = nullptr;
    std::optional<MethodResult> result;
    MethodChannel(QStringLiteral("remote/echo"), &local)
        .invokeMethod(QStringLiteral("echo"), 41, [&](const MethodResult &r) {
            replyThread = QThread::currentThread();
            result = r;
        });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->value().toInt(), 41);
    EXPECT_EQ(handlerThread, &thread);
    EXPECT_EQ(replyThread, QThread::currentThread());

    // Deleted on its own thread while that thread's event loop still runs. After quit() the queued
    // call would have nobody to run it, and this blocking call would never return.
    QMetaObject::invokeMethod(
        remote, [remote] { delete remote; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

TEST(ChannelsTest, AChannelWithATargetEndpointReachesOnlyThatEndpoint)
{
    Endpoints e;
    const QString name = QStringLiteral("oratelle/macos_prompter_output/view");
    // Both engines handle the same channel and answer with their own name, so the value tells
    // which of them received the call.
    for (BinaryMessenger *engine : {&e.mainEngine, &e.output}) {
        MethodChannel(name, engine).setMethodCallHandler([engine](const MethodCall &, MethodResultCallback respond) {
            respond(MethodResult::success(engine->name()));
        });
    }
    EXPECT_EQ(invokeAndWait(MethodChannel(name, &e.host, QStringLiteral("output")), QStringLiteral("who")).value(),
              QVariant(QStringLiteral("output")));
    EXPECT_EQ(invokeAndWait(MethodChannel(name, &e.host, QStringLiteral("main")), QStringLiteral("who")).value(),
              QVariant(QStringLiteral("main")));
    // A target that does not exist gives not implemented; the call does not fall back to another
    // engine that has a handler.
    EXPECT_TRUE(
        invokeAndWait(MethodChannel(name, &e.host, QStringLiteral("gone")), QStringLiteral("who")).isNotImplemented());
}
