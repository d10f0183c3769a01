<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>资料库文件已损坏，无法打开。您可以将其另存为 %1，并使用一个新的空资料库开始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留损坏的文件并新建资料库</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿进度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字无法准备语音跟随，请检查文稿和识别语言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿准备失败，请重试。</translation>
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
        <translation>初始化失败，请重试</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
</context>
</TS>
