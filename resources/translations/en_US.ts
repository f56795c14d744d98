<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TrelScanDentalModelReapairForm</name>
    <message>
        <source>左6右6和1</source>
        <translation>Left 6, Right 6 and 1</translation>
    </message>
    <message>
        <source>镂空</source>
        <translation>Hollow</translation>
    </message>
    <message>
        <source>壁厚</source>
        <translation>Wall Thickness</translation>
    </message>
    <message>
        <source>打洞</source>
        <translation>Drill Holes</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>切分</source>
        <translation>Split</translation>
    </message>
    <message>
        <source>蜂窝状底托和定位孔</source>
        <translation>Honeycomb Base and Locating Holes</translation>
    </message>
</context>
<context>
    <name>DentalEditor</name>
    <message>
        <source>倒凹</source>
        <translation>Undercut</translation>
    </message>
    <message>
        <source>补缝</source>
        <translation>Fill Gaps</translation>
    </message>
</context>
<context>
    <name>HollowUI</name>
    <message>
        <source>保留底部</source>
        <translation>Keep Bottom</translation>
    </message>
</context>
<context>
    <name>TrelModelDataToOffFormat</name>
    <message>
        <source>底部网格定位孔添加</source>
        <translation>Adding the Base&apos;s Locating Holes</translation>
    </message>
</context>
</TS>
