<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TrelMainWindow</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Visualizza</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>About TREL Dental</source>
        <translation>Informazioni su TREL Dental</translation>
    </message>
</context>
<context>
    <name>AboutTrelDialog</name>
    <message>
        <source>About TREL Dental</source>
        <translation>Informazioni su TREL Dental</translation>
    </message>
</context>
</TS>
