<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>TrelMainWindow</name>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>About TREL Dental</source>
        <translation>Acerca de TREL Dental</translation>
    </message>
</context>
<context>
    <name>AboutTrelDialog</name>
    <message>
        <source>About TREL Dental</source>
        <translation>Acerca de TREL Dental</translation>
    </message>
</context>
</TS>
