<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TrelMainWindow</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>About TREL Dental</source>
        <translation>关于 TREL Dental</translation>
    </message>
</context>
<context>
    <name>AboutTrelDialog</name>
    <message>
        <source>About TREL Dental</source>
        <translation>关于 TREL Dental</translation>
    </message>
</context>
</TS>
