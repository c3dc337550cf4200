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
        <translation>現在のファームウェア バージョン：%04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>新しいファームウェア バージョン：%04X</translation>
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
        <translation>新しいファームウェア バージョン：0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>現在のファームウェア バージョン：0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>マウス：</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>ドングル：</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>マウス：0% 完了</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>ドングル：0% 完了</translation>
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
        <translation>「GetDeviceDescription」に失敗しました</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>マウス</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>マウス：</translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>マウス：0% 完了</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>マウス：%d%% 完了</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>マウス更新の進行状況</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>失敗：マウスが 2 台以上検出されました</translation>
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
        <translation>ドングル：</translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>ドングル：0% 完了</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>ドングル：%d%% 完了</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>ドングル更新の進行状況</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>失敗：ドングルが 2 台以上検出されました</translation>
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
        <source>No mouse or dongle found.</source>
        <translation>マウスもドングルも見つかりません。</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>中断されました。</translation>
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
        <translation>使い方：zorvik-updater [オプション]...
オプションなしで起動すると、アップデーターのウィンドウを開きます。

  --list                 接続されているマウスとドングルを
                         ファームウェアとともに一覧表示
  --json                 --list と併用：同じ内容を JSON 配列で出力
  --update mouse|dongle  マウス (mouse) またはドングル (dongle) の
                         ファームウェアを更新
  --force                --update と併用：デバイスで動作中の
                         バージョンを再度書き込む
  --allow-older          --update と併用：デバイス上の
                         新しいバージョンを上書きする
  -v, --verbose          デバッグ出力を stderr に出力
  -V, --version          アップデーターのバージョンを表示
  -h, --help             このヘルプを表示

環境変数に QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; を設定して起動すると、
ウィンドウも同じデバッグ出力を行います。

終了ステータス：0 完了、または何もすることがない；1 更新に失敗；2 使い方の誤り、
またはウィンドウ用のディスプレイがない；3 デバイスがない；4 デバイスはあるが
開けない (udev ルールがない)；5 対象のデバイスが 2 台以上；6 デバイスが新しい
ファームウェアで戻ってこなかった；7 デバイスがより新しいバージョンで動作している
(--allow-older を参照)；8 別のプログラムがデバイスを更新中；
130 中断された。
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>不明なオプション &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update にはデバイスが必要です：mouse または dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>--list、--update、--version、--help のうち 1 つだけを指定してください</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update：デバイスは 1 つだけ指定してください (%1 ではなく)</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> と </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update：不明なデバイス &apos;%1&apos; (mouse または dongle)</translation>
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
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>マウスは別の zorvik-updater (PID %1) が更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>更新のためにマウスを確保できません：%1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>ドングルは別の zorvik-updater (PID %1) が更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>更新のためにドングルを確保できません：%1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>マウスのワーカーを開始できません</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>マウスが見つかりません。</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>マウスはすでにファームウェア %1 で動作しています。何もしません (--force で再度書き込みます)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>マウスのファームウェア %1 は %2 より新しいです。--allow-older を参照してください</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>マウス (%1:%2、ファームウェア %3) を %4 に更新しています。
抜かないでください。</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>マウス (%1:%2、ブートローダー動作中) をファームウェア %3 に更新しています。
抜かないでください。</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>マウスの更新</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>マウスがブートローダーに切り替わりませんでした。
抜いて挿し直し、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>ファームウェアを書き込みました。マウスの再起動を待っています。</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>マウスを更新しました：ファームウェア %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>マウスはファームウェア %2 ではなく %1 で戻ってきました。</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>マウスはファームウェア %1 ではなく、ブートローダー動作中の状態で戻ってきました。</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>マウスが %1 秒以内に戻ってきませんでした。</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>マウスが %1 ミリ秒以内に戻ってきませんでした。</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>中断されました：更新を完了しています。結果を待っています。
マウスを抜かないでください。</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>ドングルのワーカーを開始できません</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>ドングルが見つかりません。</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>ドングルはすでにファームウェア %1 で動作しています。何もしません (--force で再度書き込みます)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>ドングルのファームウェア %1 は %2 より新しいです。--allow-older を参照してください</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>ドングル (%1:%2、ファームウェア %3) を %4 に更新しています。
抜かないでください。</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>ドングル (%1:%2、ブートローダー動作中) をファームウェア %3 に更新しています。
抜かないでください。</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>ドングルの更新</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>ドングルがブートローダーに切り替わりませんでした。
抜いて挿し直し、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>ファームウェアを書き込みました。ドングルの再起動を待っています。</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>ドングルを更新しました：ファームウェア %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>ドングルはファームウェア %2 ではなく %1 で戻ってきました。</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>ドングルはファームウェア %1 ではなく、ブートローダー動作中の状態で戻ってきました。</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>ドングルが %1 秒以内に戻ってきませんでした。</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>ドングルが %1 ミリ秒以内に戻ってきませんでした。</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>中断されました：更新を完了しています。結果を待っています。
ドングルを抜かないでください。</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>ブートローダーへの切り替え</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>ブートローダーの待機</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>「Start」</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>イメージの長さ</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>イメージ %1 の長さ</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>データフレーム %1/%2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>データフレーム %1/%2（イメージ %3）</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>イメージの終端</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>イメージ %1 の終端</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>再起動</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>応答のタグが %1 です（期待値 %2）</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>応答のコマンドワードが %1 です（期待値 %2）</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>応答のステータスが %1 です（期待値 %2）</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>デバイスのチェックサム %1 がこちらの値 %2 と異なります</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>フレーム %1 の確認応答を受信しました（期待値 %2）</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>%1 台のデバイスが見つかりました（期待値 1）</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>デバイスを開けませんでした</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>デバイスを開けませんでした：%1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>書き込みに失敗しました：%1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>読み取りに失敗しました：%1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>デバイスが取り外されました</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>%1 回ポーリングしても応答がありません</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>%1 回試行してもブートローダーが現れませんでした</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>%1 秒以内に検出されませんでした</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>ファームウェアイメージがありません</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>ブートローダー動作中の状態で戻ってきました</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>%1 秒以内に戻ってきませんでした</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>%1 ミリ秒以内に戻ってきませんでした</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>ファームウェア %2 ではなく %1 で戻ってきました</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1。デバイスを抜いて挿し直し、もう一度お試しください</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>マウスの更新に失敗しました：%1。</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>ドングルの更新に失敗しました：%1。</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1、%2。%3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>マウスは %2 (PID %1) が更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>マウスはユーザー %3 の %2 (PID %1) が更新中です。完了してからもう一度お試しいただくか、そのユーザーまたは管理者にそのプロセスの終了を依頼してください (kill %1)。</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>マウスは別のプログラムが更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>ドングルは %2 (PID %1) が更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>ドングルはユーザー %3 の %2 (PID %1) が更新中です。完了してからもう一度お試しいただくか、そのユーザーまたは管理者にそのプロセスの終了を依頼してください (kill %1)。</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>ドングルは別のプログラムが更新中です。完了してからもう一度お試しください。</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>同じ種類の別のデバイスと区別できないデバイスが戻ってきました</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>デバイスが入力を送り続けました：コマンドの前に %1 件のレポート</translation>
    </message>
</context>
</TS>
