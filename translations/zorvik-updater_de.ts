<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Zorvik-Maus - Firmware-Updater</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>Firmware-Updater</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>Kein Gerät gefunden.<byte value="xd"/>
Bitte schließen Sie Ihr Gerät an, um zu beginnen.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>Ihr Gerät wurde gefunden, kann aber ohne Berechtigung nicht geöffnet werden.<byte value="xd"/>
Installieren Sie die udev-Regel /usr/lib/udev/rules.d/70-zorvik-updater.rules, ziehen Sie dann das Gerät ab und stecken Sie es wieder ein.</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler!</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>Im Bootloader</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>Aktuelle Firmware-Version: %04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>Neue Firmware-Version: %04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>Maus aktualisieren</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>Dongle aktualisieren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Neu suchen</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>Neue Firmware-Version: 0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>Aktuelle Firmware-Version: 0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>Maus:</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>Dongle:</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>Maus: 0 % abgeschlossen</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>Dongle: 0 % abgeschlossen</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>Bitte das Gerät NICHT abziehen</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>„GetDeviceDescription“ fehlgeschlagen</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>Maus</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>Maus: </translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>Maus: 0 % abgeschlossen</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>Maus: %d %% abgeschlossen</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>Fortschritt der Aktualisierung der Maus</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>Fehlgeschlagen: Zwei oder mehr Mäuse erkannt</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>Ihre Maus wurde erfolgreich aktualisiert.</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>Aktualisierung der Maus fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>Dongle: </translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>Dongle: 0 % abgeschlossen</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>Dongle: %d %% abgeschlossen</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>Fortschritt der Aktualisierung des Dongles</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>Fehlgeschlagen: Zwei oder mehr Dongles erkannt</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>Ihr Dongle wurde erfolgreich aktualisiert.</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>Aktualisierung des Dongles fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>Ihr Gerät wurde gefunden, kann aber ohne Berechtigung nicht geöffnet werden.
Installieren Sie die udev-Regel
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
ziehen Sie dann das Gerät ab und stecken Sie es wieder ein.</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>Keine Maus und kein Dongle gefunden.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Unterbrochen.</translation>
    </message>
    <message>
        <source>Usage: zorvik-updater [OPTION]...
Without an option the updater opens its window.

  --list                 list the connected mice and dongles with their firmware
  --json                 with --list: the same as a JSON array
  --update mouse|dongle  update the firmware of the mouse or of the dongle
  --force                with --update: rewrite the version the device runs
  --allow-older          with --update: write over a newer version on the device
  -v, --verbose          print debug output on stderr
  -V, --version          print the updater&apos;s version
  -h, --help             print this help

The window prints the same debug output when it is started with
QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; in the environment.

Exit status: 0 done, or nothing to do; 1 the update failed; 2 wrong usage, or
no display for the window; 3 no device; 4 a device is there but cannot be
opened (udev rule missing); 5 two or more devices of the target; 6 the device
did not come back with the new firmware; 7 the device runs a newer version
(see --allow-older); 8 another program is updating the device;
130 interrupted.
</source>
        <extracomment>The --help text. Keep the options, &quot;mouse|dongle&quot;, QT_LOGGING_RULES=... and the numbers of the exit statuses as they are; the columns may move.</extracomment>
        <translation>Aufruf: zorvik-updater [OPTION]...
Ohne Option öffnet der Updater sein Fenster.

  --list                 die angeschlossenen Mäuse und Dongles mit ihrer
                         Firmware auflisten
  --json                 mit --list: dasselbe als JSON-Array
  --update mouse|dongle  die Firmware der Maus (mouse) oder des Dongles (dongle)
                         aktualisieren
  --force                mit --update: die Version schreiben, die das Gerät
                         bereits hat
  --allow-older          mit --update: eine neuere Version auf dem Gerät
                         überschreiben
  -v, --verbose          Debug-Ausgaben auf stderr ausgeben
  -V, --version          die Version des Updaters ausgeben
  -h, --help             diese Hilfe ausgeben

Das Fenster gibt dieselben Debug-Ausgaben aus, wenn es mit
QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; in der Umgebung gestartet wird.

Rückgabewert: 0 erledigt oder nichts zu tun; 1 die Aktualisierung ist
fehlgeschlagen; 2 falscher Aufruf oder kein Display für das Fenster; 3 kein
Gerät; 4 ein Gerät ist da, kann aber nicht geöffnet werden (udev-Regel fehlt);
5 zwei oder mehr Geräte der gewählten Art; 6 das Gerät kam nicht mit der
neuen Firmware zurück; 7 das Gerät hat eine neuere Version (siehe
--allow-older); 8 ein anderes Programm aktualisiert das Gerät;
130 unterbrochen.
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update braucht ein Gerät: mouse oder dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>nur eine von --list, --update, --version und --help angeben</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update: ein Gerät angeben, nicht %1</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> und </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update: unbekanntes Gerät &apos;%1&apos; (mouse oder dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json nur zusammen mit --list</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 nur zusammen mit --update</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>Siehe &apos;zorvik-updater --help&apos;.</translation>
    </message>
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>die Maus wird gerade von einem anderen zorvik-updater (PID %1) aktualisiert; versuchen Sie es erneut, wenn er fertig ist.</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>die Maus kann nicht für die Aktualisierung reserviert werden: %1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>der Dongle wird gerade von einem anderen zorvik-updater (PID %1) aktualisiert; versuchen Sie es erneut, wenn er fertig ist.</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>der Dongle kann nicht für die Aktualisierung reserviert werden: %1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>Worker für die Maus kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>Keine Maus gefunden.</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>Die Maus läuft bereits mit Firmware %1; nichts zu tun (--force schreibt sie erneut)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>die Firmware %1 der Maus ist neuer als %2; siehe --allow-older</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>Die Maus (%1:%2, Firmware %3) wird auf Firmware %4 aktualisiert.
Ziehen Sie sie nicht ab.</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Die Maus (%1:%2, im Bootloader) wird auf Firmware %3 aktualisiert.
Ziehen Sie sie nicht ab.</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Maus-Aktualisierung</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>Die Maus ist nicht in ihren Bootloader gewechselt;
ziehen Sie sie ab, stecken Sie sie wieder ein und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>Firmware geschrieben; warte auf den Neustart der Maus.</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>Maus aktualisiert: Firmware %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>Die Maus meldete sich mit Firmware %1 zurück, nicht mit %2.</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>Die Maus meldete sich im Bootloader zurück, nicht mit Firmware %1.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Die Maus hat sich nicht innerhalb von %1 s zurückgemeldet.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Die Maus hat sich nicht innerhalb von %1 ms zurückgemeldet.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>Unterbrochen: Die Aktualisierung wird abgeschlossen; warte auf ihr Ergebnis.
Ziehen Sie die Maus nicht ab.</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>Worker für den Dongle kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>Kein Dongle gefunden.</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>Der Dongle läuft bereits mit Firmware %1; nichts zu tun (--force schreibt sie erneut)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>die Firmware %1 des Dongles ist neuer als %2; siehe --allow-older</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>Der Dongle (%1:%2, Firmware %3) wird auf Firmware %4 aktualisiert.
Ziehen Sie ihn nicht ab.</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Der Dongle (%1:%2, im Bootloader) wird auf Firmware %3 aktualisiert.
Ziehen Sie ihn nicht ab.</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Dongle-Aktualisierung</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>Der Dongle ist nicht in seinen Bootloader gewechselt;
ziehen Sie ihn ab, stecken Sie ihn wieder ein und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>Firmware geschrieben; warte auf den Neustart des Dongles.</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>Dongle aktualisiert: Firmware %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>Der Dongle meldete sich mit Firmware %1 zurück, nicht mit %2.</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>Der Dongle meldete sich im Bootloader zurück, nicht mit Firmware %1.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Der Dongle hat sich nicht innerhalb von %1 s zurückgemeldet.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Der Dongle hat sich nicht innerhalb von %1 ms zurückgemeldet.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>Unterbrochen: Die Aktualisierung wird abgeschlossen; warte auf ihr Ergebnis.
Ziehen Sie den Dongle nicht ab.</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>Wechsel in den Bootloader</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>Warten auf den Bootloader</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>„Start“</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>Länge des Images</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>Länge von Image %1</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>Datenrahmen %1 von %2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>Datenrahmen %1 von %2 (Image %3)</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>Ende des Images</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>Ende von Image %1</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>Neustart</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>Antwort mit Kennung %1, erwartet %2</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>Antwort mit Befehlswort %1, erwartet %2</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>Antwort mit Status %1, erwartet %2</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>die Prüfsumme des Geräts %1 weicht von unserer %2 ab</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>Bestätigung für Rahmen %1, erwartet %2</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>%1 Geräte gefunden, erwartet 1</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>das Gerät ließ sich nicht öffnen</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>das Gerät ließ sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>das Schreiben ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>das Lesen ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>das Gerät ist nicht mehr da</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>keine Antwort nach %1 Abfragen</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>der Bootloader erschien nach %1 Versuchen nicht</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>innerhalb von %1 s nicht gefunden</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>kein Firmware-Image</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>meldete sich im Bootloader zurück</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>kam nicht innerhalb von %1 s zurück</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>kam nicht innerhalb von %1 ms zurück</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>kam mit Firmware %1 zurück, nicht mit %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1; ziehen Sie das Gerät ab, stecken Sie es wieder ein und versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>Aktualisierung der Maus fehlgeschlagen: %1.</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>Aktualisierung des Dongles fehlgeschlagen: %1.</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1, %2. %3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>die Maus wird gerade von %2 (PID %1) aktualisiert; versuchen Sie es erneut, wenn das Programm fertig ist.</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>die Maus wird gerade von %2 (PID %1) des Benutzers %3 aktualisiert; versuchen Sie es erneut, wenn das Programm fertig ist, oder bitten Sie diesen Benutzer oder einen Administrator, den Prozess zu beenden (kill %1).</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>die Maus wird gerade von einem anderen Programm aktualisiert; versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>der Dongle wird gerade von %2 (PID %1) aktualisiert; versuchen Sie es erneut, wenn das Programm fertig ist.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>der Dongle wird gerade von %2 (PID %1) des Benutzers %3 aktualisiert; versuchen Sie es erneut, wenn das Programm fertig ist, oder bitten Sie diesen Benutzer oder einen Administrator, den Prozess zu beenden (kill %1).</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>der Dongle wird gerade von einem anderen Programm aktualisiert; versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>ein Gerät meldete sich zurück, das sich nicht von einem anderen seiner Art unterscheiden lässt</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>das Gerät sendete ununterbrochen Eingaben: %1 Berichte vor dem Befehl</translation>
    </message>
</context>
</TS>
