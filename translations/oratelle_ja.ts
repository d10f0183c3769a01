<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>ライブラリのファイルが破損しているため開けません。%1 として別に保存し、新しい空のライブラリで始めることができます。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>破損したファイルを保存して新しいライブラリを始める</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>原稿の進行状況：全%2段落中の第%1段落</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>一部の文字を音声追従用に準備できませんでした。原稿と認識言語を確認してください。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>原稿を準備できませんでした。もう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>初期化中...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初期化に失敗しました。再試行してください</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
</context>
</TS>
