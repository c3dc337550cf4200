<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Zorvik マウス - ファームウェア アップデーター</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>ファームウェア アップデーター</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>デバイスが見つかりません。<byte value="xd"/>
デバイスを接続してください。</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>デバイスが見つかりましたが、権限がないため開けません。<byte value="xd"/>
udev ルール /usr/lib/udev/rules.d/70-zorvik-updater.rules をインストールしてから、デバイスを抜いて挿し直してください。</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>エラー！</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>ブートローダー動作中</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>現在のファームウェア バージョン:%04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>新しいファームウェア バージョン:%04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>マウスを更新</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>ドングルを更新</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>再検索</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>新しいファームウェア バージョン:0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>現在のファームウェア バージョン:0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>マウス:</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>ドングル:</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>マウス 完了 0%</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>ドングル 完了 0%</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>デバイスを抜かないでください</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>GetDeviceDescription に失敗しました</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>マウス</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>マウス: </translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>マウス 完了:0%</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>マウス 完了:%d%%</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>マウス更新の進行状況</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>失敗: マウスが 2 台以上検出されました</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>マウスは正常に更新されました。</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>マウスの更新に失敗しました。</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>ドングル: </translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>ドングル 完了:0%</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>ドングル 完了:%d%%</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>ドングル更新の進行状況</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>失敗: ドングルが 2 台以上検出されました</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>ドングルは正常に更新されました。</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>ドングルの更新に失敗しました。</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>デバイスが見つかりましたが、権限がないため開けません。
udev ルール
/usr/lib/udev/rules.d/70-zorvik-updater.rules
をインストールしてから、デバイスを抜いて挿し直してください。</translation>
    </message>
    <message>
        <source>cannot start the %1 worker</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (an option value, not translated).</extracomment>
        <translation>%1 のワーカーを開始できません</translation>
    </message>
    <message>
        <source>cannot claim the %1 for the update: %2</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated); %2: the system&apos;s error.</extracomment>
        <translation>更新のために %1 を確保できません: %2</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>マウスもドングルも見つかりません。</translation>
    </message>
    <message>
        <source>No %1 found.</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated).</extracomment>
        <translation>%1 が見つかりません。</translation>
    </message>
    <message>
        <source>in bootloader</source>
        <extracomment>What a device runs, inside &quot;Updating the %1 (..., %4)&quot;: its bootloader.</extracomment>
        <translation>ブートローダー動作中</translation>
    </message>
    <message>
        <source>firmware %1</source>
        <extracomment>What a device runs, inside &quot;Updating the %1 (..., %4)&quot;. %1: the version.</extracomment>
        <translation>ファームウェア %1</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2; nothing to do (--force writes it again)</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated); %2: a version. Keep &quot;--force&quot;.</extracomment>
        <translation>%1 はすでにファームウェア %2 で動作しています。何もしません (--force で再度書き込みます)</translation>
    </message>
    <message>
        <source>%1 firmware %2 is newer than %3; see --allow-older</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated); %2: the version it runs, %3: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>%1 のファームウェア %2 は %3 より新しいです。--allow-older を参照してください</translation>
    </message>
    <message>
        <source>Updating the %1 (%2:%3, %4) to firmware %5.
Do not unplug it.</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated); %2:%3 the USB vendor and product ids; %4: &quot;firmware 1234&quot; or &quot;in bootloader&quot;; %5: the version written.</extracomment>
        <translation>%1 (%2:%3、%4) をファームウェア %5 に更新しています。
抜かないでください。</translation>
    </message>
    <message>
        <source>%1 update</source>
        <extracomment>The progress bar&apos;s label. %1: &quot;mouse&quot; or &quot;dongle&quot; (not translated).</extracomment>
        <translation>%1 の更新</translation>
    </message>
    <message>
        <source>The %1 did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>%1 がブートローダーに切り替わりませんでした。
抜いて挿し直し、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the %1 to restart.</source>
        <translation>ファームウェアを書き込みました。%1 の再起動を待っています。</translation>
    </message>
    <message>
        <source>%1 updated: firmware %2</source>
        <translation>%1 を更新しました: ファームウェア %2</translation>
    </message>
    <message>
        <source>The %1 came back with firmware %2, not %3.</source>
        <translation>%1 はファームウェア %3 ではなく %2 で戻ってきました。</translation>
    </message>
    <message>
        <source>The %1 came back in its bootloader, not with firmware %2.</source>
        <translation>%1 はファームウェア %2 ではなく、ブートローダーで戻ってきました。</translation>
    </message>
    <message>
        <source>The %1 did not come back within %2.</source>
        <extracomment>%2: the time waited, e.g. &quot;15 s&quot;.</extracomment>
        <translation>%1 が %2 以内に戻ってきませんでした。</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the %1.</source>
        <translation>中断されました: 更新を完了しています。結果を待っています。
%1 を抜かないでください。</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>中断されました。</translation>
    </message>
    <message>
        <source>the %1 is being updated by another zorvik-updater (pid %2); try again when it has finished.</source>
        <extracomment>%1: &quot;mouse&quot; or &quot;dongle&quot; (not translated); %2: a process number. The box capitalises the first letter.</extracomment>
        <translation>%1 は別の zorvik-updater (PID %2) が更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>Usage: zorvik-updater [OPTION]...
Without an option the updater opens its window.

  --list                 list the connected mice and dongles with their firmware
  --json                 with --list: the same as a JSON array
  --update mouse|dongle  update the firmware of the mouse or of the dongle
  --force                with --update: write the version the device already runs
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
(see --allow-older); 8 another zorvik-updater is updating the device;
130 interrupted.
</source>
        <extracomment>The --help text. Keep the options, &quot;mouse|dongle&quot;, QT_LOGGING_RULES=... and the numbers of the exit statuses as they are; the columns may move.</extracomment>
        <translation>使い方: zorvik-updater [オプション]...
オプションなしで起動すると、アップデーターのウィンドウを開きます。

  --list                 接続されているマウスとドングルをファームウェアとともに一覧表示
  --json                 --list と併用: 同じ内容を JSON 配列で出力
  --update mouse|dongle  マウス (mouse) またはドングル (dongle) のファームウェアを更新
  --force                --update と併用: デバイスで動作中のバージョンを再度書き込む
  --allow-older          --update と併用: デバイス上の新しいバージョンを上書きする
  -v, --verbose          デバッグ出力を stderr に出力
  -V, --version          アップデーターのバージョンを表示
  -h, --help             このヘルプを表示

環境変数に QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; を設定して起動すると、
ウィンドウも同じデバッグ出力を行います。

終了ステータス: 0 完了、または何もすることがない; 1 更新に失敗; 2 使い方の誤り、
またはウィンドウ用のディスプレイがない; 3 デバイスがない; 4 デバイスはあるが
開けない (udev ルールがない); 5 対象のデバイスが 2 台以上; 6 デバイスが新しい
ファームウェアで戻ってこなかった; 7 デバイスがより新しいバージョンで動作している
(--allow-older を参照); 8 別の zorvik-updater がデバイスを更新中;
130 中断された。
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>不明なオプション &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update にはデバイスが必要です: mouse または dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>--list、--update、--version、--help のうち 1 つだけを指定してください</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update: デバイスは 1 つだけ指定してください (%1 ではなく)</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> と </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update: 不明なデバイス &apos;%1&apos; (mouse または dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>予期しない引数 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json は --list と一緒に使います</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 は --update と一緒に使います</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>コマンドが指定されていません</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>&apos;zorvik-updater --help&apos; を参照してください。</translation>
    </message>
</context>
</TS>
