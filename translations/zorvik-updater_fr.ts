<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Souris Zorvik - Mise à jour du firmware</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>Mise à jour du firmware</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>Aucun appareil trouvé.<byte value="xd"/>
Veuillez connecter votre appareil pour commencer.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>Votre appareil a été trouvé mais ne peut pas être ouvert sans autorisation.<byte value="xd"/>
Installez la règle udev /usr/lib/udev/rules.d/70-zorvik-updater.rules, puis débranchez et rebranchez l&apos;appareil.</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Erreur !</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>En mode bootloader</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>Version actuelle du firmware : %04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>Nouvelle version du firmware : %04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>Mettre à jour la souris</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>Mettre à jour le dongle</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>Nouvelle version du firmware : 0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>Version actuelle du firmware : 0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>Souris :</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>Dongle :</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>Souris : 0 % terminé</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>Dongle : 0 % terminé</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>Veuillez NE PAS débrancher l&apos;appareil</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>« GetDeviceDescription » a échoué</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>Souris</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>Souris : </translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>Souris : 0 % terminé</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>Souris : %d %% terminé</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>Progression de la mise à jour de la souris</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>Échec : deux souris ou plus détectées</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>Votre souris a été mise à jour avec succès.</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>La mise à jour de la souris a échoué.</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>Dongle : </translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>Dongle : 0 % terminé</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>Dongle : %d %% terminé</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>Progression de la mise à jour du dongle</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>Échec : deux dongles ou plus détectés</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>Votre dongle a été mis à jour avec succès.</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>La mise à jour du dongle a échoué.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>Votre appareil a été trouvé mais ne peut pas être ouvert sans autorisation.
Installez la règle udev
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
puis débranchez et rebranchez l&apos;appareil.</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>Aucune souris ni aucun dongle trouvé.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrompu.</translation>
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
        <translation>Utilisation : zorvik-updater [OPTION]...
Sans option, le programme de mise à jour ouvre sa fenêtre.

  --list                 lister les souris et dongles connectés avec leur
                         firmware
  --json                 avec --list : la même liste sous forme de tableau JSON
  --update mouse|dongle  mettre à jour le firmware de la souris (mouse) ou du
                         dongle (dongle)
  --force                avec --update : écrire la version que l&apos;appareil
                         exécute déjà
  --allow-older          avec --update : remplacer une version plus récente sur
                         l&apos;appareil
  -v, --verbose          afficher les messages de débogage sur stderr
  -V, --version          afficher la version du programme de mise à jour
  -h, --help             afficher cette aide

La fenêtre affiche les mêmes messages de débogage lorsqu&apos;elle est lancée avec
QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; dans l&apos;environnement.

Code de sortie : 0 terminé, ou rien à faire ; 1 la mise à jour a échoué ;
2 mauvaise utilisation, ou pas d&apos;affichage pour la fenêtre ; 3 aucun appareil ;
4 un appareil est présent mais ne peut pas être ouvert (règle udev manquante) ;
5 deux appareils ou plus du type visé ; 6 l&apos;appareil n&apos;est pas revenu avec le
nouveau firmware ; 7 l&apos;appareil exécute une version plus récente (voir
--allow-older) ; 8 un autre programme met l&apos;appareil à jour ;
130 interrompu.
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>option inconnue &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update attend un appareil : mouse ou dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>n&apos;indiquez qu&apos;une seule des options --list, --update, --version et --help</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update : indiquez un seul appareil, pas %1</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> et </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update : appareil inconnu &apos;%1&apos; (mouse ou dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argument inattendu &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json s&apos;utilise avec --list</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 s&apos;utilise avec --update</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande indiquée</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>Essayez &apos;zorvik-updater --help&apos;.</translation>
    </message>
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>la souris est en cours de mise à jour par un autre zorvik-updater (pid %1) ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>impossible de réserver la souris pour la mise à jour : %1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>le dongle est en cours de mise à jour par un autre zorvik-updater (pid %1) ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>impossible de réserver le dongle pour la mise à jour : %1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>impossible de démarrer le worker de la souris</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>Aucune souris trouvée.</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>La souris exécute déjà le firmware %1 ; rien à faire (--force le réécrit)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>le firmware %1 de la souris est plus récent que %2 ; voir --allow-older</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>Mise à jour de la souris (%1:%2, firmware %3) vers le firmware %4.
Ne la débranchez pas.</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Mise à jour de la souris (%1:%2, en mode bootloader) vers le firmware %3.
Ne la débranchez pas.</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Mise à jour de la souris</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>La souris n&apos;est pas passée en mode bootloader ;
débranchez-la, rebranchez-la et réessayez.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>Firmware écrit ; attente du redémarrage de la souris.</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>Souris mise à jour : firmware %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>La souris est revenue avec le firmware %1 et non %2.</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>La souris est revenue en mode bootloader et non avec le firmware %1.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>La souris n&apos;est pas revenue dans un délai de %1 s.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>La souris n&apos;est pas revenue dans un délai de %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>Interrompu : la mise à jour se termine ; attente de son résultat.
Ne débranchez pas la souris.</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>impossible de démarrer le worker du dongle</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>Aucun dongle trouvé.</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>Le dongle exécute déjà le firmware %1 ; rien à faire (--force le réécrit)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>le firmware %1 du dongle est plus récent que %2 ; voir --allow-older</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>Mise à jour du dongle (%1:%2, firmware %3) vers le firmware %4.
Ne le débranchez pas.</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Mise à jour du dongle (%1:%2, en mode bootloader) vers le firmware %3.
Ne le débranchez pas.</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Mise à jour du dongle</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>Le dongle n&apos;est pas passé en mode bootloader ;
débranchez-le, rebranchez-le et réessayez.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>Firmware écrit ; attente du redémarrage du dongle.</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>Dongle mis à jour : firmware %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>Le dongle est revenu avec le firmware %1 et non %2.</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>Le dongle est revenu en mode bootloader et non avec le firmware %1.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Le dongle n&apos;est pas revenu dans un délai de %1 s.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>Le dongle n&apos;est pas revenu dans un délai de %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>Interrompu : la mise à jour se termine ; attente de son résultat.
Ne débranchez pas le dongle.</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>entrée en mode bootloader</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>attente du bootloader</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>« Start »</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>longueur de l&apos;image</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>longueur de l&apos;image %1</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>trame de données %1 sur %2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>trame de données %1 sur %2 (image %3)</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>fin de l&apos;image</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>fin de l&apos;image %1</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>redémarrage</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>réponse avec l&apos;étiquette %1 au lieu de %2</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>réponse avec le mot de commande %1 au lieu de %2</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>réponse avec l&apos;état %1 au lieu de %2</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>la somme de contrôle de l&apos;appareil %1 diffère de la nôtre %2</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>accusé de réception pour la trame %1 au lieu de %2</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>nombre d&apos;appareils trouvés : %1 au lieu de 1</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>impossible d&apos;ouvrir l&apos;appareil</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>impossible d&apos;ouvrir l&apos;appareil : %1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>l&apos;écriture a échoué : %1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>la lecture a échoué : %1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>l&apos;appareil a disparu</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>aucune réponse après %1 interrogations</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>le bootloader n&apos;est pas apparu après %1 tentatives</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>non détecté dans un délai de %1 s</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>aucune image de firmware</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>revenu en mode bootloader</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>pas revenu dans un délai de %1 s</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>pas revenu dans un délai de %1 ms</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>revenu avec le firmware %1 et non %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1 ; débranchez l&apos;appareil, rebranchez-le et réessayez</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>La mise à jour de la souris a échoué : %1.</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>La mise à jour du dongle a échoué : %1.</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1, %2. %3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>la souris est en cours de mise à jour par %2 (pid %1) ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>la souris est en cours de mise à jour par %2 (pid %1) de l&apos;utilisateur %3 ; réessayez lorsqu&apos;il aura terminé, ou demandez à cet utilisateur ou à un administrateur de mettre fin à ce processus (kill %1).</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>la souris est en cours de mise à jour par un autre programme ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>le dongle est en cours de mise à jour par %2 (pid %1) ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>le dongle est en cours de mise à jour par %2 (pid %1) de l&apos;utilisateur %3 ; réessayez lorsqu&apos;il aura terminé, ou demandez à cet utilisateur ou à un administrateur de mettre fin à ce processus (kill %1).</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>le dongle est en cours de mise à jour par un autre programme ; réessayez lorsqu&apos;il aura terminé.</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>un appareil est revenu sans pouvoir être distingué d&apos;un autre du même type</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>l&apos;appareil n&apos;a pas cessé d&apos;envoyer des entrées : %1 rapports avant la commande</translation>
    </message>
</context>
</TS>
