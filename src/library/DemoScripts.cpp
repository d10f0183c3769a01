/*
 * Holds the wording of the two demos and what is needed to recognise stored copies of them. The
 * texts are constants private to this file; the accessors build each demo from them on first use
 * and then hand out the same object by reference. Recognition works by identity, through the
 * legacy uuid lists, and by content, where contentDigest of a stored text is looked up in
 * knownDemoDigests. Texts and digests are kept separately, so a change of wording has to be made
 * in both.
 */
#include "library/DemoScripts.h"

#include <QCryptographicHash>

namespace {
// The pieces are joined exactly as they stand, so a space at the end of a piece, as after
// "Oratelle", is part of the text, and paragraphs are parted only by the written \n\n. Changing a
// single character gives another digest. When rewording, keep the old text for earlierContents and
// add the new digest to knownDemoDigests, or untouched copies of the new wording will count as
// edited.
const QString chineseCurrent = QStringLiteral(
    "欢迎使用 Oratelle！这是一款会跟着你的声音滚动的提词器，让你在镜头前、讲台上都能从容开口。🎤\n\n"
    "这是一份演示文稿，会用几分钟带你了解提词器的基本用法。\n\n"
    "现在，请试着大声朗读这段文字。开启语音跟随后，Oratelle "
    "会识别你说的话，找到你读到的位置，把当前的词句高亮显示，并自动向下滚动。\n\n"
    "不用担心读错字、跳过几句，或者临时换一种说法。只要继续自然地讲下去，Oratelle "
    "就会重新找到你的位置，跟上你的节奏。\n\n"
    "屏幕底部是控制栏：麦克风按钮用来开始或暂停聆听，旁边是镜像模式开关；回退按钮会让文稿回到十五秒前的位置；红色的停止"
    "按钮会结束本次跟读；再往右是调整字号的按钮。\n\n"
    "开始聆听后，屏幕会进入沉浸模式：控制栏自动隐藏，当前段落保持在屏幕中央。把鼠标移到屏幕顶部或底部边缘，控制栏就会重"
    "新出现。键盘同样好用：空格键暂停或继续，左方向键回退十五秒，Esc 键退出沉浸模式。\n\n"
    "控制栏显示时，顶部工具栏提供主窗口置顶开关、快速编辑和设置，你可以在设置里调整字体、行距和镜像模式。现在，就从头到"
    "尾完整地读一遍这份演示文稿吧！");

// Must stay as it is, character for character, even where it describes controls the current text
// no longer mentions, such as the record and camera buttons: it serves to match copies already
// stored, and a corrected typo would stop it matching them.
const QString chinesePrevious = QStringLiteral(
    "欢迎使用 Oratelle！这是一款会跟着你的声音滚动的提词器，让你在镜头前、讲台上都能从容开口。🎤\n\n"
    "这是一份演示文稿，会用几分钟带你了解提词器的基本用法。读完它，你就可以开始准备自己的演讲了。\n\n"
    "现在，请试着大声朗读这段文字。开启语音跟随后，Oratelle "
    "会识别你说的话，找到你读到的位置，把当前的词句高亮显示，并自动向下滚动，让接下来的内容始终停留在视线里。\n\n"
    "不用担心读错字、跳过几句，或者临时换一种说法。只要继续自然地讲下去，Oratelle "
    "就会重新找到你的位置，跟上你的节奏。\n\n"
    "控制栏的左侧是录制按钮和摄像头切换按钮，你可以一边提词一边录下自己的演讲；右侧是提词器的控制按钮：开始或暂停聆听、"
    "镜像模式、回退和调整字号。\n\n"
    "开始聆听后，控制栏会自动隐藏，当前段落保持在屏幕中央，让你专心表达。想再次使用控制按钮时，轻点一下屏幕，控制栏就会"
    "重新出现。\n\n"
    "控制栏显示时，顶部工具栏提供快速编辑和设置，你可以在设置里调整字体、行距和镜像模式。现在，就从头到尾完整地读一遍这"
    "份演示文稿吧！");

// Not a line-by-line match of the Chinese text: it has a closing paragraph of its own with a
// second emoji. Each emoji takes two QChars but four UTF-8 bytes, so lengths counted in the string
// and in the digested bytes differ.
const QString englishCurrent = QStringLiteral(
    "Welcome to Oratelle, the teleprompter that listens as you speak and keeps your words right where your eyes need "
    "them. On camera or on stage, it helps you sound natural and stay on track. 🎤\n\n"
    "This is a demonstration script. In a few minutes it will walk you through the basics.\n\n"
    "Go ahead and read this text out loud. With voice follow turned on, Oratelle recognises what you say, finds your "
    "place in the script, highlights the words you are reading and scrolls smoothly so that the next line is always "
    "waiting for you.\n\n"
    "Don't worry about misreading a word, skipping a sentence or putting something in your own words. Just keep "
    "talking. Oratelle picks up your position again as soon as you continue.\n\n"
    "Take a look at the control bar at the bottom of the screen. The microphone button starts or pauses listening, and "
    "the mirror mode switch sits right beside it. The rewind button takes you back fifteen seconds, the red stop "
    "button ends the follow-read, and the font size buttons further to the right make the text larger or smaller.\n\n"
    "Once listening starts, the screen enters immersive mode: the control bars fade away and the current paragraph "
    "stays centred in front of you. Move the mouse to the top or bottom edge of the screen and the bars come back. The "
    "keyboard works too: press Space to pause or resume, the left arrow to go back fifteen seconds, and Esc to leave "
    "immersive mode.\n\n"
    "While the controls are showing, the toolbar at the top offers a switch that keeps the main window always on top, "
    "quick editing for last-minute changes, and Settings, where you can choose fonts, line spacing and mirror mode. "
    "Why not read this whole demo once from beginning to end and get a feel for it?\n\n"
    "That's it! You now know the basics of Oratelle. Create your own script, practise your next presentation and let "
    "the words follow you. Good luck, and happy speaking! 🌟");

// Frozen like the Chinese one. The line breaks in the source are not part of the text, so the
// pieces may be split elsewhere as long as no space is lost or added.
const QString englishPrevious = QStringLiteral(
    "Welcome to Oratelle, the teleprompter that listens as you speak and keeps your words right where your eyes need "
    "them. Whether you are recording a video, giving a talk or leading a meeting, Oratelle helps you sound natural and "
    "stay on track. 🎤\n\n"
    "This is a demonstration script. In the next few minutes it will walk you through the basics, so that you can "
    "start rehearsing your own material with confidence.\n\n"
    "Go ahead and read this text out loud, at your normal pace. With voice follow turned on, Oratelle recognises what "
    "you say, finds your place in the script, highlights the words you are reading and scrolls smoothly so that the "
    "next line is always waiting for you.\n\n"
    "Don't worry about misreading a word, skipping a sentence or putting something in your own words. Just keep "
    "talking. Oratelle picks up your position again as soon as you continue, so you never have to stop and search for "
    "where you were.\n\n"
    "On the left of the control bar you will find the record button, together with a switch that changes between the "
    "front and back camera, so you can film yourself while you read. On the right are the teleprompter controls: start "
    "or pause listening, mirror mode, rewind and the font size buttons.\n\n"
    "Once listening starts, the control bar hides itself and the current paragraph stays centred in front of you, so "
    "nothing distracts you from your audience. Whenever you need the controls again, simply tap the screen and they "
    "come right back.\n\n"
    "While the controls are showing, the toolbar at the top offers quick editing for last-minute changes and Settings, "
    "where you can choose fonts, line spacing and mirror mode. Why not read this whole demo once from beginning to end "
    "and get a feel for it?\n\n"
    "That's it! You now know the basics of Oratelle. Create your own script, practise your next presentation and let "
    "the words follow you. Good luck, and happy speaking! 🌟");
} // namespace

const DemoScriptText &chineseDemoScript()
{
    // Filled by position, so the order must follow the fields of DemoScriptText; swapping title
    // and description would still compile. The texts are copied from the constants above on the
    // first call, which must therefore come after this file's static objects are set up. Earlier
    // contents run from oldest to current.
    static const DemoScriptText demo{
        QStringLiteral("Oratelle演示文稿"),
        QStringLiteral("了解如何使用 Oratelle"),
        {QStringLiteral("演示"), QStringLiteral("教程")},
        chineseCurrent,
        {chinesePrevious, chineseCurrent},
    };
    return demo;
}

const DemoScriptText &englishDemoScript()
{
    // Both lists of texts must stay in one language: an English text placed in the Chinese demo
    // would compile just as well.
    static const DemoScriptText demo{
        QStringLiteral("Oratelle Demo Script"),
        QStringLiteral("Learn how to use Oratelle teleprompter"),
        {QStringLiteral("demo"), QStringLiteral("tutorial")},
        englishCurrent,
        {englishPrevious, englishCurrent},
    };
    return demo;
}

const QStringList &legacyChineseDemoUuids()
{
    // Two forms of identity exist, a readable name and a uuid-shaped value, and a stored script
    // may carry either. They are compared with stored data, so they can't be renamed.
    static const QStringList ids{QStringLiteral("default-zh-oratelle-demo"),
                                 QStringLiteral("00000000-0000-4000-a000-000000000001")};
    return ids;
}

const QStringList &legacyEnglishDemoUuids()
{
    // Shares no entry with the Chinese list, so an identity belongs to one demo at most; the
    // uuid-shaped values differ only in their last digit, 1 there and 2 here.
    static const QStringList ids{QStringLiteral("default-en-oratelle-demo"),
                                 QStringLiteral("00000000-0000-4000-a000-000000000002")};
    return ids;
}

// One set serves both languages: a match says that a text is known, not which demo it belongs to.
// Entries must be in lower case, as contentDigest writes them, since the lookup is exact. Removing
// an entry makes untouched copies of that text look edited.
const QSet<QString> &knownDemoDigests()
{
    // Fixed values, not computed from the texts above: a digest stays known
    // after its text is reworded.
    static const QSet<QString> digests{
        QStringLiteral("f65a0d5f329ef6784741867c58c7ef30d1adab77c99e4be79cbb406b14ffd438"), // Chinese, current
        QStringLiteral("e1a1a6158a9cc65eb120d00731f94b0991ab2c3b70c7643b22c7e66ce29eade3"), // English, current
        QStringLiteral("26f1e422d58c68fac41d5f1e020f35df0835274b2195b21b7cded152105cfd70"), // Chinese, previous
        QStringLiteral("35510bb350b4fef871885bd81165df2761e4812e01920366aebe189d4d8d3ff4"), // English, previous
    };
    return digests;
}

QString contentDigest(const QString &text)
{
    // The text is hashed as given, without trimming or normalising, so one trailing space or \r\n
    // in place of \n gives a different digest. Going through UTF-8 keeps the result independent of
    // the machine's byte order. The 32 hash bytes become two hexadecimal digits each, all ASCII,
    // so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
