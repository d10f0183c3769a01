<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿進度：第 %1 段，共 %2 段</translation>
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
