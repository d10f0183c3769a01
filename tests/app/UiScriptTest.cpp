/*
 * Feeds short scripts of interface commands to a runner and checks what they do to a real window.
 * Each test builds a ScriptedWindow, whose run() starts the runner and keeps the event loop going
 * until an exit code arrives: 0 when all lines worked, 1 when a line failed. Scripts address
 * widgets by object name and list rows by a key stored in the item. Since the exit code also ends
 * the wait, it has to be set back to -1 before the same window runs a second script.
 */
#include "app/ui/UiScript.h"
#include "app/ui/MenuBarHost.h"
#include "core/SharedPreferencesProvider.h"
#include "core/ui/ElementKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A window with one widget of each kind the scripts use. The order of the members matters: the
// directory must exist before the container opens a preferences file in it, and the host is built
// from the container and the content.
struct ScriptedWindow {
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
    QWidget *content = new QWidget;
    QLineEdit *field = new QLineEdit(content);
    QLineEdit *secret = new QLineEdit(content);
    QPushButton *button = new QPushButton(QStringLiteral("Press"), content);
    QComboBox *choice = new QComboBox(content);
    QListWidget *list = new QListWidget(content);
    QPlainTextEdit *text = new QPlainTextEdit(content);
    MenuBarHost host{container, content};
    int presses = 0;
    // -1 means that no run has ended yet, and run() waits for a value of 0 or more.
    int exitCode = -1;

    ScriptedWindow()
    {
        field->setObjectName(QStringLiteral("sample-field"));
        secret->setObjectName(QStringLiteral("sample-password"));
        secret->setEchoMode(QLineEdit::Password);
        button->setObjectName(QStringLiteral("sample-button"));
        choice->setObjectName(QStringLiteral("sample-choice"));
        text->setObjectName(QStringLiteral("sample-text"));
        choice->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        // List rows are no widgets and have no object name, so their key goes into the item's
        // data.
        for (const char *key : {"sample-row-1", "sample-row-2"}) {
            auto *item = new QListWidgetItem(QString::fromLatin1(key), list);
            item->setData(elementKeyRole, QString::fromLatin1(key));
        }
        auto *column = new QVBoxLayout(content);
        for (QWidget *w :
             {static_cast<QWidget *>(field), static_cast<QWidget *>(secret), static_cast<QWidget *>(button),
              static_cast<QWidget *>(choice), static_cast<QWidget *>(list), static_cast<QWidget *>(text)})
            column->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
        host.resize(640, 480);
        host.show();
        host.activateWindow();
        // Typed keys go to the focused widget, so the window should be active before a script
        // starts. EXPECT is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // The runner lives only as long as this call, so the wait has to last until it reports. A
    // leftover exit code would end the wait at once and destroy the runner early. A timeout leaves
    // only this function, and the test goes on with its own checks.
    void run(const QStringList &lines)
    {
        UiScriptRunner runner(&host, lines, [this](int code) { exitCode = code; });
        runner.start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return exitCode >= 0; }, 10000));
        // Copied because the runner is gone after this call.
        failure = runner.failure();
    }
    QString failure;
};
} // namespace

TEST(UiScriptTest, DrivesKeyedElementsAndDumpsTheWindow)
{
    ScriptedWindow w;
    // Both output paths lie in the temporary directory, so they disappear with the window.
    const QString dump = w.dir.filePath(QStringLiteral("dump.json"));
    const QString shot = w.dir.filePath(QStringLiteral("shot.png"));
    // The row click comes first: like a real click it takes the focus, and the field's selection with it.
    w.run({QStringLiteral("click sample-button"), QStringLiteral("click sample-row-2"),
           QStringLiteral("click sample-password"), QStringLiteral("type hunter2"),
           QStringLiteral("click sample-field"), QStringLiteral("type hi there"), QStringLiteral("key Ctrl+A"),
           QStringLiteral("# a comment"), QString(), QStringLiteral("choose sample-choice Two"),
           QStringLiteral("wait 1"), QStringLiteral("shot ") + shot, QStringLiteral("dump ") + dump});
    // The script also holds a comment and an empty line, and neither may count as a failed
    // command.
    EXPECT_EQ(w.exitCode, 0) << w.failure.toStdString();
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(w.field->text(), QStringLiteral("hi there"));
    EXPECT_EQ(w.field->selectedText(), QStringLiteral("hi there")); // Ctrl+A through the Edit menu
    EXPECT_EQ(w.choice->currentText(), QStringLiteral("Two"));
    EXPECT_TRUE(QFile::exists(shot));

    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A password is dumped as the window shows it: masked.
    EXPECT_EQ(w.secret->text(), QStringLiteral("hunter2"));
    // The field really holds the password, as checked above, so its absence is not a typing
    // failure. Searching the raw bytes covers every part of the dump.
    EXPECT_FALSE(bytes.contains("hunter2"));
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    // The width set by resize() in the constructor.
    EXPECT_EQ(json.value("window").toObject().value("width").toInt(), 640);
    EXPECT_EQ(json.value("menus").toArray().size(), 5);
    const QJsonObject file0 = json.value("menus").toArray().at(1).toObject();
    EXPECT_EQ(file0.value("title").toString(), QStringLiteral("File"));
    // Each item's text and the key the menu shows beside it.
    EXPECT_EQ(file0.value("items").toArray().at(0).toObject(),
              (QJsonObject{{"text", "New Script"}, {"shortcut", "Ctrl+N"}, {"enabled", false}}));
    QStringList keys;
    // Stays false if the row is missing from the dump, so the check below fails for a missing row
    // as well as for one that is not checked.
    bool rowChecked = false;
    for (const QJsonValue &element : json.value("elements").toArray()) {
        const QJsonObject object = element.toObject();
        keys << object.value("key").toString();
        if (object.value("key") == QStringLiteral("sample-row-2"))
            rowChecked = object.value("checked").toBool();
        if (object.value("key") == QStringLiteral("sample-choice")) {
            EXPECT_EQ(object.value("value").toString(), QStringLiteral("Two"));
        }
    }
    EXPECT_TRUE(keys.contains(QStringLiteral("sample-field")));
    EXPECT_TRUE(keys.contains(QStringLiteral("sample-password")));
    EXPECT_TRUE(keys.contains(QStringLiteral("sample-row-1")));
    EXPECT_TRUE(rowChecked);
    EXPECT_TRUE(json.value("texts").toArray().contains(QStringLiteral("Press")));
}

TEST(UiScriptTest, AwaitHoldsTheNextLineUntilTheFileAppears)
{
    ScriptedWindow w;
    const QString signal = w.dir.filePath(QStringLiteral("go"));
    int pressesWhenCreated = -1;
    // The timer fires from the same event loop that run() keeps going, so a runner that blocked
    // while waiting for the file would never see it appear.
    QTimer::singleShot(300, [&] {
        // Taken just before the file is created: 1 means the second click is still held back, and
        // 2 would mean that the wait did not hold.
        pressesWhenCreated = w.presses;
        // Opening for writing creates the empty file, and the temporary object closes it again.
        QFile(signal).open(QIODevice::WriteOnly);
    });
    w.run({QStringLiteral("click sample-button"), QStringLiteral("await ") + signal,
           QStringLiteral("click sample-button")});
    EXPECT_EQ(w.exitCode, 0) << w.failure.toStdString();
    EXPECT_EQ(pressesWhenCreated, 1);
    EXPECT_EQ(w.presses, 2);
}

TEST(UiScriptTest, FailingLineEndsTheRunWithItsReason)
{
    ScriptedWindow w;
    w.run({QStringLiteral("click sample-button"), QStringLiteral("click no-such-thing"),
           QStringLiteral("click sample-button")});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_EQ(w.failure, QStringLiteral("no element no-such-thing"));
    // The third line would have made it 2, so nothing runs after the failing line.
    EXPECT_EQ(w.presses, 1);
    // Without this the 1 of the first run would end the next wait before the runner is done.
    w.exitCode = -1;
    w.run({QStringLiteral("frobnicate")});
    EXPECT_EQ(w.failure, QStringLiteral("unknown command frobnicate"));
}

TEST(UiScriptTest, WaitsForAnElementToShowAndMarksTheTime)
{
    ScriptedWindow w;
    w.button->hide();
    QTimer::singleShot(50, w.button, [&w] { w.button->show(); });
    // Marks are printed to standard output, so it is captured for the length of the run.
    testing::internal::CaptureStdout();
    w.run({QStringLiteral("mark before"), QStringLiteral("waitfor sample-button 5000"), QStringLiteral("mark after"),
           QStringLiteral("click sample-button")});
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(w.exitCode, 0) << w.failure.toStdString();
    EXPECT_EQ(w.presses, 1);
    // Anchored at both ends, so the two marks have to be the only output, in this order.
    const QRegularExpression marks(QStringLiteral("^ui-mark before (\\d+)\nui-mark after (\\d+)\n$"));
    const QRegularExpressionMatch match = marks.match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    EXPECT_GE(match.captured(2).toLongLong() - match.captured(1).toLongLong(), 50'000);

    // An element that never shows fails the line once its time is up; a bad line says what it needs.
    w.button->hide();
    // The first line runs out of its 20 ms with the button hidden. The other two are wrong in
    // themselves: "soon" is no number, and the mark has no name.
    for (const auto &[line, reason] :
         {std::pair{"waitfor sample-button 20", "sample-button did not show"},
          std::pair{"waitfor sample-button soon", "waitfor needs a key and optional milliseconds"},
          std::pair{"mark", "mark needs a name"}}) {
        w.exitCode = -1;
        w.run({QString::fromLatin1(line)});
        EXPECT_EQ(w.exitCode, 1);
        EXPECT_EQ(w.failure, QString::fromLatin1(reason));
    }
}

TEST(UiScriptTest, TypesIntoTheClickedFieldOfAWindowThatIsNotActive)
{
    // As on an X server without a window manager: the window shows but never becomes active.
    ScriptedWindow w;
    QApplication::setActiveWindow(nullptr);
    // A precondition of the test: if a widget still had the focus, typing could succeed without
    // following the clicked field.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    w.run({QStringLiteral("click sample-field"), QStringLiteral("type typed"), QStringLiteral("click sample-text"),
           QStringLiteral("type more")});
    EXPECT_EQ(w.exitCode, 0) << w.failure.toStdString();
    EXPECT_EQ(w.field->text(), QStringLiteral("typed"));
    EXPECT_EQ(w.text->toPlainText(), QStringLiteral("more")); // the click reached the text box's viewport
}

TEST(UiScriptTest, DrivesAModalDialogThatAButtonRunsInItsOwnLoop)
{
    ScriptedWindow w;
    // Neither Rejected (0) nor Accepted (1), so the final check also proves that the dialog
    // returned.
    int result = -1;
    QObject::connect(w.button, &QPushButton::clicked, w.button, [&w, &result] {
        QDialog dialog(&w.host);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("sample-dialog-ok"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // exec() runs its own event loop inside the click handler, so the script's first click
        // does not return until the dialog closes. The runner has to go on to its second line from
        // within that inner loop, or nobody would press OK.
        result = dialog.exec();
    });
    // The last line runs after the dialog is gone, which shows that the script carries on once the
    // inner loop has ended.
    w.run({QStringLiteral("click sample-button"), QStringLiteral("click sample-dialog-ok"), QStringLiteral("type x")});
    EXPECT_EQ(w.exitCode, 0) << w.failure.toStdString();
    EXPECT_EQ(result, int(QDialog::Accepted));
}
