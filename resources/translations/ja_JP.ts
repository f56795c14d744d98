<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TrelMainWindow</name>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>View</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>About TREL Dental</source>
        <translation>TREL Dental について</translation>
    </message>
</context>
<context>
    <name>AboutTrelDialog</name>
    <message>
        <source>About TREL Dental</source>
        <translation>TREL Dental について</translation>
    </message>
</context>
</TS>
