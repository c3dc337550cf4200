<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Mouse Zorvik - Atualizador de firmware</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>Atualizador de firmware</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>Nenhum dispositivo encontrado.<byte value="xd"/>
Conecte seu dispositivo para começar.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>Seu dispositivo foi encontrado, mas não pode ser aberto sem permissão.<byte value="xd"/>
Instale a regra do udev /usr/lib/udev/rules.d/70-zorvik-updater.rules e depois desconecte e reconecte o dispositivo.</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Erro!</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>Em modo bootloader</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>Versão atual do firmware: %04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>Nova versão do firmware: %04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>Atualizar mouse</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>Atualizar dongle</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Procurar novamente</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>Nova versão do firmware: 0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>Versão atual do firmware: 0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>Mouse:</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>Dongle:</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>Mouse: 0% concluído</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>Dongle: 0% concluído</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>NÃO desconecte o dispositivo</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>“GetDeviceDescription” falhou</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>Mouse</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>Mouse: </translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>Mouse: 0% concluído</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>Mouse: %d%% concluído</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>Progresso da atualização do mouse</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>Falha: dois ou mais mouses detectados</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>Seu mouse foi atualizado com sucesso.</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>A atualização do mouse falhou.</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>Dongle: </translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>Dongle: 0% concluído</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>Dongle: %d%% concluído</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>Progresso da atualização do dongle</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>Falha: dois ou mais dongles detectados</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>Seu dongle foi atualizado com sucesso.</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>A atualização do dongle falhou.</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>Seu dispositivo foi encontrado, mas não pode ser aberto sem permissão.
Instale a regra do udev
/usr/lib/udev/rules.d/70-zorvik-updater.rules
e depois desconecte e reconecte o dispositivo.</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>Nenhum mouse ou dongle encontrado.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrompido.</translation>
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
        <translation>Uso: zorvik-updater [OPÇÃO]...
Sem opções, o atualizador abre sua janela.

  --list                 listar os mouses e dongles conectados com seu firmware
  --json                 com --list: o mesmo como um array JSON
  --update mouse|dongle  atualizar o firmware do mouse (mouse) ou do dongle
                         (dongle)
  --force                com --update: gravar a versão que o dispositivo já
                         executa
  --allow-older          com --update: sobrescrever uma versão mais recente no
                         dispositivo
  -v, --verbose          exibir a saída de depuração em stderr
  -V, --version          exibir a versão do atualizador
  -h, --help             exibir esta ajuda

A janela exibe a mesma saída de depuração quando é iniciada com
QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; no ambiente.

Status de saída: 0 concluído, ou nada a fazer; 1 a atualização falhou; 2 uso
incorreto, ou nenhuma tela para a janela; 3 nenhum dispositivo; 4 há um
dispositivo, mas ele não pode ser aberto (falta a regra do udev); 5 dois ou mais
dispositivos do tipo indicado; 6 o dispositivo não voltou com o novo firmware;
7 o dispositivo executa uma versão mais recente (veja --allow-older); 8 outro
programa está atualizando o dispositivo; 130 interrompido.
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opção desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update precisa de um dispositivo: mouse ou dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>informe apenas uma de --list, --update, --version e --help</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update: informe um único dispositivo, não %1</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> e </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update: dispositivo desconhecido &apos;%1&apos; (mouse ou dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json é usado com --list</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 é usado com --update</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>nenhum comando informado</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>Tente &apos;zorvik-updater --help&apos;.</translation>
    </message>
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>outro zorvik-updater (pid %1) está atualizando o mouse; tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>não é possível reservar o mouse para a atualização: %1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>outro zorvik-updater (pid %1) está atualizando o dongle; tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>não é possível reservar o dongle para a atualização: %1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>não é possível iniciar o worker do mouse</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>Nenhum mouse encontrado.</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>O mouse já executa o firmware %1; nada a fazer (--force o grava novamente)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>o firmware %1 do mouse é mais recente que %2; veja --allow-older</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>Atualizando o mouse (%1:%2, firmware %3) para o firmware %4.
Não o desconecte.</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Atualizando o mouse (%1:%2, em modo bootloader) para o firmware %3.
Não o desconecte.</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Atualização do mouse</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>O mouse não entrou em modo bootloader;
desconecte-o, conecte-o novamente e tente de novo.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>Firmware gravado; aguardando o mouse reiniciar.</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>Mouse atualizado: firmware %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>O mouse voltou com o firmware %1, não com %2.</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>O mouse voltou em modo bootloader, não com o firmware %1.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>O mouse não voltou em %1 s.</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>O mouse não voltou em %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>Interrompido: a atualização está terminando; aguardando seu resultado.
Não desconecte o mouse.</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>não é possível iniciar o worker do dongle</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>Nenhum dongle encontrado.</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>O dongle já executa o firmware %1; nada a fazer (--force o grava novamente)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>o firmware %1 do dongle é mais recente que %2; veja --allow-older</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>Atualizando o dongle (%1:%2, firmware %3) para o firmware %4.
Não o desconecte.</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>Atualizando o dongle (%1:%2, em modo bootloader) para o firmware %3.
Não o desconecte.</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>Atualização do dongle</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>O dongle não entrou em modo bootloader;
desconecte-o, conecte-o novamente e tente de novo.</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>Firmware gravado; aguardando o dongle reiniciar.</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>Dongle atualizado: firmware %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>O dongle voltou com o firmware %1, não com %2.</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>O dongle voltou em modo bootloader, não com o firmware %1.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>O dongle não voltou em %1 s.</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>O dongle não voltou em %1 ms.</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>Interrompido: a atualização está terminando; aguardando seu resultado.
Não desconecte o dongle.</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>entrada no bootloader</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>espera pelo bootloader</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>“Start”</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>comprimento da imagem</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>comprimento da imagem %1</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>quadro de dados %1 de %2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>quadro de dados %1 de %2 (imagem %3)</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>fim da imagem</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>fim da imagem %1</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>reinício</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>resposta com a etiqueta %1, esperada %2</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>resposta com a palavra de comando %1, esperada %2</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>resposta com o status %1, esperado %2</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>a soma de verificação do dispositivo %1 difere da nossa %2</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>confirmação do quadro %1, esperado %2</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>%1 dispositivos encontrados, esperado 1</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>não foi possível abrir o dispositivo</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>não foi possível abrir o dispositivo: %1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>a gravação falhou: %1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>a leitura falhou: %1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>o dispositivo não está mais conectado</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>nenhuma resposta após %1 consultas</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>o bootloader não apareceu após %1 tentativas</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>não detectado em %1 s</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>nenhuma imagem de firmware</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>voltou em modo bootloader</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>não voltou em %1 s</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>não voltou em %1 ms</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>voltou com o firmware %1, não %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1; desconecte o dispositivo, conecte-o novamente e tente de novo</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>A atualização do mouse falhou: %1.</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>A atualização do dongle falhou: %1.</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1, %2. %3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>o mouse está sendo atualizado por %2 (pid %1); tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>o mouse está sendo atualizado por %2 (pid %1) do usuário %3; tente novamente quando ele terminar, ou peça a esse usuário ou a um administrador que encerre esse processo (kill %1).</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>outro programa está atualizando o mouse; tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>o dongle está sendo atualizado por %2 (pid %1); tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>o dongle está sendo atualizado por %2 (pid %1) do usuário %3; tente novamente quando ele terminar, ou peça a esse usuário ou a um administrador que encerre esse processo (kill %1).</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>outro programa está atualizando o dongle; tente novamente quando ele terminar.</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>voltou um dispositivo que não pode ser distinguido de outro do mesmo tipo</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>o dispositivo não parou de enviar entradas: %1 relatórios antes do comando</translation>
    </message>
</context>
</TS>
