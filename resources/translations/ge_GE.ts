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
<context>
    <name>TrelProfileEditForm</name>
    <message>
        <source>Profile Settings</source>
        <translation>Profileinstellungen</translation>
    </message>
    <message>
        <source>Material:</source>
        <translation>Material:</translation>
    </message>
    <message>
        <source>Application:</source>
        <translation>Anwendung:</translation>
    </message>
    <message>
        <source>Resin</source>
        <translation>Harz</translation>
    </message>
    <message>
        <source>Gcode</source>
        <translation>G-Code</translation>
    </message>
    <message>
        <source>Currency:</source>
        <translation>Währung:</translation>
    </message>
    <message>
        <source>Resin Density:</source>
        <translation>Harzdichte:</translation>
    </message>
    <message>
        <source>Resin Cost:</source>
        <translation>Harzkosten:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>Interlayer:</source>
        <translation>Zwischenschicht:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Burn In</source>
        <translation>Einbrennen</translation>
    </message>
    <message>
        <source>Layer Thickness:</source>
        <translation>Schichtdicke:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Initial Layers:</source>
        <translation>Anfangsschichten:</translation>
    </message>
    <message>
        <source>Transition Layers:</source>
        <translation>Übergangsschichten:</translation>
    </message>
    <message>
        <source>Exposure Time:</source>
        <translation>Belichtungszeit:</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Cool Down Time:</source>
        <translation>Abkühlzeit:</translation>
    </message>
    <message>
        <source>Motor Speed:</source>
        <translation>Motorgeschwindigkeit:</translation>
    </message>
    <message>
        <source>mm/min</source>
        <translation>mm/min</translation>
    </message>
    <message>
        <source>Rise Height:</source>
        <translation>Hubhöhe:</translation>
    </message>
    <message>
        <source>Internal Compensation:</source>
        <translation>Innere Kompensation:</translation>
    </message>
    <message>
        <source>External Compensation:</source>
        <translation>Äußere Kompensation:</translation>
    </message>
    <message>
        <source>Anti-aliasing:</source>
        <translation>Kantenglättung:</translation>
    </message>
    <message>
        <source>Grey Level:</source>
        <translation>Graustufe:</translation>
    </message>
    <message>
        <source>Image Blur:</source>
        <translation>Bildunschärfe:</translation>
    </message>
    <message>
        <source>Kernel Size:</source>
        <translation>Kernelgröße:</translation>
    </message>
    <message>
        <source>Scale X:</source>
        <translation>Skalierung X:</translation>
    </message>
    <message>
        <source>Scale Y:</source>
        <translation>Skalierung Y:</translation>
    </message>
    <message>
        <source>Scale Z:</source>
        <translation>Skalierung Z:</translation>
    </message>
    <message>
        <source>LED Power:</source>
        <translation>LED-Leistung:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Do you want to save the changes?</source>
        <translation>Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The profile name is not valid.</source>
        <translation>Der Profilname ist ungültig.</translation>
    </message>
    <message>
        <source>The profile cannot be deleted. At least one profile is required.</source>
        <translation>Das Profil kann nicht gelöscht werden. Mindestens ein Profil ist erforderlich.</translation>
    </message>
    <message>
        <source>The default profile cannot be deleted!</source>
        <translation>Das Standardprofil kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>The imported profile&apos;s Manufacturer is %u. Are you sure you want to import it and switch to %u?</source>
        <translation>Der Hersteller des importierten Profils ist %u. Möchten Sie es wirklich importieren und zu %u wechseln?</translation>
    </message>
    <message>
        <source>Replace or Skip Files</source>
        <translation>Dateien ersetzen oder überspringen</translation>
    </message>
    <message>
        <source>The destination has %n files with the same names</source>
        <translation>Das Ziel enthält %n Dateien mit demselben Namen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Unchecked</source>
        <translation>Nicht aktiviert</translation>
    </message>
    <message>
        <source>Before Light</source>
        <translation>Vor der Belichtung</translation>
    </message>
    <message>
        <source>After Light</source>
        <translation>Nach der Belichtung</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beide</translation>
    </message>
    <message>
        <source>Before Down</source>
        <translation>Vor dem Absenken</translation>
    </message>
</context>
</TS>
