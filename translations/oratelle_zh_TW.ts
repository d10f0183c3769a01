<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>資料庫檔案已損壞，無法開啟。您可以將其另存為 %1，並使用一個新的空資料庫開始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留損壞的檔案並新建資料庫</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿進度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字無法準備語音跟隨，請檢查文稿和辨識語言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿準備失敗，請重試。</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>正在初始化...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初始化失敗，請重試</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
</context>
</TS>
