<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Ratón Zorvik - Actualizador de firmware</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>Actualizador de firmware</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>No se encontró ningún dispositivo.<byte value="xd"/>
Conecte su dispositivo para empezar.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>Se encontró su dispositivo, pero no se puede abrir sin permiso.<byte value="xd"/>
Instale la regla de udev /usr/lib/udev/rules.d/70-zorvik-updater.rules y después desconecte y vuelva a conectar el dispositivo.</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>¡Error!</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>En modo bootloader</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>Versión de firmware actual: %04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>Versión de firmware nueva: %04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>Actualizar ratón</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>Actualizar dongle</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Buscar de nuevo</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>Versión de firmware nueva: 0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>Versión de firmware actual: 0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>Ratón:</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>Dongle:</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>Ratón: 0 % completado</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>Dongle: 0 % completado</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>NO desconecte el dispositivo</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>«GetDeviceDescription» falló</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>Ratón</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>Ratón: </translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>Ratón: 0 % completado</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>Ratón: %d %% completado</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>Progreso de la actualización del ratón</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>Error: se detectaron dos o más ratones</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>Su ratón se actualizó correctamente.</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>La actualización del ratón falló.</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>Dongle: </translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>Dongle: 0 % completado</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>Dongle: %d %% completado</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>Progreso de la actualización del dongle</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>Error: se detectaron dos o más dongles</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>Su dongle se actualizó correctamente.</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>La actualización del dongle falló.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>Se encontró su dispositivo, pero no se puede abrir sin permiso.
Instale la regla de udev
/usr/lib/udev/rules.d/70-zorvik-updater.rules
y después desconecte y vuelva a conectar el dispositivo.</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>No se encontró ningún ratón ni dongle.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrumpido.</translation>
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
        <translation>Uso: zorvik-updater [OPCIÓN]...
Sin opciones, el actualizador abre su ventana.

  --list                 listar los ratones y dongles conectados con su firmware
  --json                 con --list: lo mismo como un array JSON
  --update mouse|dongle  actualizar el firmware del ratón (mouse) o del dongle
                         (dongle)
  --force                con --update: escribir la versión que el dispositivo ya
                         ejecuta
  --allow-older          con --update: sobrescribir una versión más reciente del
                         dispositivo
  -v, --verbose          mostrar la salida de depuración en stderr
  -V, --version          mostrar la versión del actualizador
  -h, --help             mostrar esta ayuda

La ventana muestra la misma salida de depuración cuando se inicia con
QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; en el entorno.

Estado de salida: 0 hecho, o nada que hacer; 1 la actualización falló; 2 uso
incorrecto, o no hay pantalla para la ventana; 3 ningún dispositivo; 4 hay un
dispositivo pero no se puede abrir (falta la regla de udev); 5 dos o más
dispositivos del tipo indicado; 6 el dispositivo no volvió con el firmware
nuevo; 7 el dispositivo ejecuta una versión más reciente (véase --allow-older);
8 otro programa está actualizando el dispositivo; 130 interrumpido.
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opción desconocida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update necesita un dispositivo: mouse o dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>indique solo una de --list, --update, --version y --help</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update: indique un solo dispositivo, no %1</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> y </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update: dispositivo desconocido &apos;%1&apos; (mouse o dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json va con --list</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 va con --update</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no se indicó ninguna orden</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>Pruebe &apos;zorvik-updater --help&apos;.</translation>
    </message>
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>otro zorvik-updater (pid %1) está actualizando el ratón; inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>no se puede reservar el ratón para la actualización: %1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>otro zorvik-updater (pid %1) está actualizando el dongle; inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>no se puede reservar el dongle para la actualización: %1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>no se puede iniciar el worker del ratón</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>No se encontró ningún ratón.</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>El ratón ya ejecuta el firmware %1; nada que hacer (--force lo vuelve a escribir)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>el firmware %1 del ratón es más reciente que %2; véase --allow-older</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>Actualizando el ratón (%1:%2, firmware %3) al firmware %4.
No lo desconecte.</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Actualizando el ratón (%1:%2, en modo bootloader) al firmware %3.
No lo desconecte.</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Actualización del ratón</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>El ratón no cambió a modo bootloader;
desconéctelo, vuelva a conectarlo e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>Firmware escrito; esperando a que el ratón se reinicie.</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>Ratón actualizado: firmware %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>El ratón volvió con el firmware %1, no con %2.</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>El ratón volvió en modo bootloader, no con el firmware %1.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>El ratón no volvió en %1 s.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>El ratón no volvió en %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>Interrumpido: la actualización está terminando; esperando su resultado.
No desconecte el ratón.</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>no se puede iniciar el worker del dongle</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>No se encontró ningún dongle.</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>El dongle ya ejecuta el firmware %1; nada que hacer (--force lo vuelve a escribir)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>el firmware %1 del dongle es más reciente que %2; véase --allow-older</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>Actualizando el dongle (%1:%2, firmware %3) al firmware %4.
No lo desconecte.</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Actualizando el dongle (%1:%2, en modo bootloader) al firmware %3.
No lo desconecte.</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Actualización del dongle</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>El dongle no cambió a modo bootloader;
desconéctelo, vuelva a conectarlo e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>Firmware escrito; esperando a que el dongle se reinicie.</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>Dongle actualizado: firmware %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>El dongle volvió con el firmware %1, no con %2.</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>El dongle volvió en modo bootloader, no con el firmware %1.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>El dongle no volvió en %1 s.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>El dongle no volvió en %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>Interrumpido: la actualización está terminando; esperando su resultado.
No desconecte el dongle.</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>entrada al bootloader</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>espera del bootloader</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>«Start»</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>longitud de la imagen</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>longitud de la imagen %1</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>trama de datos %1 de %2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>trama de datos %1 de %2 (imagen %3)</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>fin de la imagen</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>fin de la imagen %1</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>reinicio</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>respuesta con la etiqueta %1, se esperaba %2</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>respuesta con la palabra de comando %1, se esperaba %2</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>respuesta con el estado %1, se esperaba %2</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>la suma de comprobación del dispositivo %1 difiere de la nuestra %2</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>confirmación de la trama %1, se esperaba %2</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>%1 dispositivos encontrados, se esperaba 1</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>no se pudo abrir el dispositivo</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>no se pudo abrir el dispositivo: %1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>la escritura falló: %1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>la lectura falló: %1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>el dispositivo ya no está</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>sin respuesta tras %1 consultas</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>el bootloader no apareció tras %1 intentos</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>no detectado en %1 s</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>ninguna imagen de firmware</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>volvió en modo bootloader</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>no volvió en %1 s</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>no volvió en %1 ms</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>volvió con el firmware %1, no %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1; desconecte el dispositivo, vuelva a conectarlo e inténtelo de nuevo</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>La actualización del ratón falló: %1.</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>La actualización del dongle falló: %1.</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1, %2. %3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>el ratón está siendo actualizado por %2 (pid %1); inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>el ratón está siendo actualizado por %2 (pid %1) del usuario %3; inténtelo de nuevo cuando haya terminado, o pida a ese usuario o a un administrador que termine ese proceso (kill %1).</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>otro programa está actualizando el ratón; inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>el dongle está siendo actualizado por %2 (pid %1); inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>el dongle está siendo actualizado por %2 (pid %1) del usuario %3; inténtelo de nuevo cuando haya terminado, o pida a ese usuario o a un administrador que termine ese proceso (kill %1).</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>otro programa está actualizando el dongle; inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>volvió un dispositivo que no se puede distinguir de otro de su tipo</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>el dispositivo no dejó de enviar entradas: %1 informes antes del comando</translation>
    </message>
</context>
</TS>
