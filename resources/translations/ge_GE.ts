<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TrelMainWindow</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Examples</source>
        <translation>Beispiele</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Export STL</source>
        <translation>STL exportieren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Drehung</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Supports</source>
        <translation>Stützen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>Duplicate Selected</source>
        <translation>Auswahl duplizieren</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message>
        <source>Mirror X Selected</source>
        <translation>Auswahl an X spiegeln</translation>
    </message>
    <message>
        <source>Mirror Y Selected</source>
        <translation>Auswahl an Y spiegeln</translation>
    </message>
    <message>
        <source>Mirror Z Selected</source>
        <translation>Auswahl an Z spiegeln</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Perspective View</source>
        <translation>Perspektive</translation>
    </message>
    <message>
        <source>Left View</source>
        <translation>Ansicht von links</translation>
    </message>
    <message>
        <source>Right View</source>
        <translation>Ansicht von rechts</translation>
    </message>
    <message>
        <source>Top View</source>
        <translation>Ansicht von oben</translation>
    </message>
    <message>
        <source>Front View</source>
        <translation>Ansicht von vorn</translation>
    </message>
    <message>
        <source>Show Manipulator</source>
        <translation>Manipulator zeigen</translation>
    </message>
    <message>
        <source>Show Side Panel </source>
        <translation>Seitenleiste zeigen </translation>
    </message>
    <message>
        <source>Show Toolbar</source>
        <translation>Werkzeugleiste zeigen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Build Platform-mini</source>
        <translation>Bauplattform-mini</translation>
    </message>
    <message>
        <source>About TREL Dental</source>
        <translation>Über TREL Dental</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Online-Hilfe</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Check For Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The project has been changed. Do you want to save changes before closing? </source>
        <translation>Das Projekt wurde geändert. Möchten Sie die Änderungen vor dem Schließen speichern? </translation>
    </message>
</context>
<context>
    <name>AboutTrelDialog</name>
    <message>
        <source>About TREL Dental</source>
        <translation>Über TREL Dental</translation>
    </message>
    <message>
        <source>TREL Dental</source>
        <translation>TREL Dental</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Copyright © 2020-2026 Trel Dental.
All rights reserved.</source>
        <translation>Copyright © 2020-2026 Trel Dental.
Alle Rechte vorbehalten.</translation>
    </message>
</context>
</TS>
