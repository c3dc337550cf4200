<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>zorvik</name>
    <message>
        <source>Zorvik Mouse - Firmware Updater</source>
        <translation>Zorvik 鼠标 - 固件更新程序</translation>
    </message>
    <message>
        <source>Firmware Updater</source>
        <translation>固件更新程序</translation>
    </message>
    <message>
        <source>No device found.<byte value="xd"/>
Please connect your device to get startd.</source>
        <translation>未找到设备。<byte value="xd"/>
请连接您的设备以开始。</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.<byte value="xd"/>
Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.</source>
        <translation>已找到您的设备，但没有权限无法打开。<byte value="xd"/>
请安装 udev 规则 /usr/lib/udev/rules.d/70-zorvik-updater.rules，然后拔下并重新插入设备。</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>错误！</translation>
    </message>
    <message>
        <source>In Bootloader</source>
        <extracomment>The row&apos;s firmware line while the device runs its bootloader (the program that receives new firmware), instead of &quot;Current Firmware Version&quot;.</extracomment>
        <translation>处于引导加载程序模式</translation>
    </message>
    <message>
        <source>Current Firmware Version:%04X</source>
        <extracomment>%04X: the firmware version, four hexadecimal digits.</extracomment>
        <translation>当前固件版本：%04X</translation>
    </message>
    <message>
        <source>New Firmware Version:%04X</source>
        <extracomment>The version this updater writes. %04X: four hexadecimal digits.</extracomment>
        <translation>新固件版本：%04X</translation>
    </message>
    <message>
        <source>Zorvik</source>
        <extracomment>The logo&apos;s name for screen readers: the maker&apos;s name, usually kept.</extracomment>
        <translation>Zorvik</translation>
    </message>
    <message>
        <source>Update Mouse</source>
        <translation>更新鼠标</translation>
    </message>
    <message>
        <source>Update Dongle</source>
        <translation>更新接收器</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新搜索</translation>
    </message>
    <message>
        <source>New Firmware Version:0000</source>
        <translation>新固件版本：0000</translation>
    </message>
    <message>
        <source>Current Firmware Version:0000</source>
        <translation>当前固件版本：0000</translation>
    </message>
    <message>
        <source>Mouse:</source>
        <translation>鼠标：</translation>
    </message>
    <message>
        <source>Dongle:</source>
        <translation>接收器：</translation>
    </message>
    <message>
        <source>Mouse Completed 0%</source>
        <extracomment>&quot;Completed&quot; is the progress of the update: here 0 per cent done.</extracomment>
        <translation>鼠标：已完成 0%</translation>
    </message>
    <message>
        <source>Dongle Completed 0%</source>
        <translation>接收器：已完成 0%</translation>
    </message>
    <message>
        <source>Please DO NOT unplug Device</source>
        <translation>请勿拔下设备</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A list of two: the current firmware line, the new firmware line.</extracomment>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>GetDeviceDescription failed</source>
        <translation>“GetDeviceDescription”失败</translation>
    </message>
    <message>
        <source>Mouse</source>
        <extracomment>The mouse row&apos;s title while the mouse runs its normal firmware.</extracomment>
        <translation>鼠标</translation>
    </message>
    <message>
        <source>Mouse: </source>
        <translation>鼠标：</translation>
    </message>
    <message>
        <source>Mouse Completed:0%</source>
        <translation>鼠标：已完成 0%</translation>
    </message>
    <message>
        <source>Mouse Completed:%d%%</source>
        <extracomment>The update&apos;s progress: %d%% is the per cent done (keep both %).</extracomment>
        <translation>鼠标：已完成 %d%%</translation>
    </message>
    <message>
        <source>Progress of the mouse update</source>
        <translation>鼠标更新进度</translation>
    </message>
    <message>
        <source>Failed:Two or more mouse detected</source>
        <translation>失败：检测到两个或更多鼠标</translation>
    </message>
    <message>
        <source>Your mouse has been successfully updated.</source>
        <translation>您的鼠标已成功更新。</translation>
    </message>
    <message>
        <source>Mouse update failed.</source>
        <translation>鼠标更新失败。</translation>
    </message>
    <message>
        <source>Dongle: </source>
        <translation>接收器：</translation>
    </message>
    <message>
        <source>Dongle Completed:0%</source>
        <translation>接收器：已完成 0%</translation>
    </message>
    <message>
        <source>Dongle Completed:%d%%</source>
        <translation>接收器：已完成 %d%%</translation>
    </message>
    <message>
        <source>Progress of the dongle update</source>
        <translation>接收器更新进度</translation>
    </message>
    <message>
        <source>Failed:Two or more dongle detected</source>
        <translation>失败：检测到两个或更多接收器</translation>
    </message>
    <message>
        <source>Your dongle has been successfully updated.</source>
        <translation>您的接收器已成功更新。</translation>
    </message>
    <message>
        <source>Dongle update failed.</source>
        <translation>接收器更新失败。</translation>
    </message>
    <message>
        <source>Your device was found but cannot be opened without permission.
Install the udev rule
/usr/lib/udev/rules.d/70-zorvik-updater.rules,
then unplug and replug the device.</source>
        <translation>已找到您的设备，但没有权限无法打开。
请安装 udev 规则
/usr/lib/udev/rules.d/70-zorvik-updater.rules，
然后拔下并重新插入设备。</translation>
    </message>
    <message>
        <source>No mouse or dongle found.</source>
        <translation>未找到鼠标或接收器。</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>已中断。</translation>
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
        <translation>用法：zorvik-updater [选项]...
不带选项时，更新程序打开其窗口。

  --list                 列出已连接的鼠标和接收器及其固件
  --json                 与 --list 一起使用：以 JSON 数组输出同样的内容
  --update mouse|dongle  更新鼠标 (mouse) 或接收器 (dongle) 的固件
  --force                与 --update 一起使用：重新写入设备当前运行的版本
  --allow-older          与 --update 一起使用：覆盖设备上较新的版本
  -v, --verbose          在 stderr 上输出调试信息
  -V, --version          显示更新程序的版本
  -h, --help             显示此帮助

在环境中设置 QT_LOGGING_RULES=&quot;zorvik.debug.debug=true&quot; 启动时，
窗口也会输出同样的调试信息。

退出状态：0 完成，或无需操作；1 更新失败；2 用法错误，或窗口没有可用的显示；
3 没有设备；4 找到设备但无法打开 (缺少 udev 规则)；5 目标设备有两个或更多；
6 设备重新连接后未运行新固件；7 设备运行的版本较新 (参见 --allow-older)；
8 另一个程序正在更新该设备；130 已中断。
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知选项 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--update needs a device: mouse or dongle</source>
        <translation>--update 需要指定设备：mouse 或 dongle</translation>
    </message>
    <message>
        <source>give only one of --list, --update, --version and --help</source>
        <translation>--list、--update、--version 和 --help 只能指定一个</translation>
    </message>
    <message>
        <source>--update: give one device, not %1</source>
        <translation>--update：只能指定一个设备，而不是 %1</translation>
    </message>
    <message>
        <source> and </source>
        <extracomment>Joins the devices named: &quot;not mouse and dongle&quot;.</extracomment>
        <translation> 和 </translation>
    </message>
    <message>
        <source>--update: unknown device &apos;%1&apos; (mouse or dongle)</source>
        <translation>--update：未知设备 &apos;%1&apos; (mouse 或 dongle)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>意外的参数 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json goes with --list</source>
        <translation>--json 需与 --list 一起使用</translation>
    </message>
    <message>
        <source>%1 goes with --update</source>
        <translation>%1 需与 --update 一起使用</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>未指定命令</translation>
    </message>
    <message>
        <source>Try &apos;zorvik-updater --help&apos;.</source>
        <translation>请尝试 &apos;zorvik-updater --help&apos;。</translation>
    </message>
    <message>
        <source>the mouse is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>另一个 zorvik-updater (pid %1) 正在更新鼠标；请在其完成后重试。</translation>
    </message>
    <message>
        <source>cannot claim the mouse for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>无法为更新占用鼠标：%1</translation>
    </message>
    <message>
        <source>the dongle is being updated by another zorvik-updater (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number. A line of the command line, and a message box that capitalises its first letter.</extracomment>
        <translation>另一个 zorvik-updater (pid %1) 正在更新接收器；请在其完成后重试。</translation>
    </message>
    <message>
        <source>cannot claim the dongle for the update: %1</source>
        <extracomment>To claim: to become the one program that writes to the device. %1: the system&apos;s error message (English).</extracomment>
        <translation>无法为更新占用接收器：%1</translation>
    </message>
    <message>
        <source>cannot start the mouse worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>无法启动鼠标的工作线程</translation>
    </message>
    <message>
        <source>No mouse found.</source>
        <translation>未找到鼠标。</translation>
    </message>
    <message>
        <source>mouse already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>鼠标已在运行固件 %1；无需操作 (--force 会重新写入)</translation>
    </message>
    <message>
        <source>mouse firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the mouse runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>鼠标的固件 %1 比 %2 新；参见 --allow-older</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the mouse runs; %4: the version written.</extracomment>
        <translation>正在将鼠标 (%1:%2，固件 %3) 更新到固件 %4。
请勿拔下。</translation>
    </message>
    <message>
        <source>Updating the mouse (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The mouse runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>正在将鼠标 (%1:%2，处于引导加载程序模式) 更新到固件 %3。
请勿拔下。</translation>
    </message>
    <message>
        <source>mouse update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>鼠标更新</translation>
    </message>
    <message>
        <source>The mouse did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>鼠标未切换到引导加载程序；
请拔下后重新插入，然后重试。</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the mouse to restart.</source>
        <translation>固件已写入；正在等待鼠标重新启动。</translation>
    </message>
    <message>
        <source>mouse updated: firmware %1</source>
        <extracomment>%1: the firmware version the mouse now runs.</extracomment>
        <translation>鼠标已更新：固件 %1</translation>
    </message>
    <message>
        <source>The mouse came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the mouse came back with; %2: the one written.</extracomment>
        <translation>鼠标重新连接后的固件为 %1，而不是 %2。</translation>
    </message>
    <message>
        <source>The mouse came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>鼠标重新连接后处于引导加载程序模式，而不是固件 %1。</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>鼠标未在 %1 秒内重新连接。</translation>
    </message>
    <message>
        <source>The mouse did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>鼠标未在 %1 毫秒内重新连接。</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the mouse.</source>
        <translation>已中断：更新正在完成；正在等待结果。
请勿拔下鼠标。</translation>
    </message>
    <message>
        <source>cannot start the dongle worker</source>
        <extracomment>The worker is the part of the program that talks to the device.</extracomment>
        <translation>无法启动接收器的工作线程</translation>
    </message>
    <message>
        <source>No dongle found.</source>
        <translation>未找到接收器。</translation>
    </message>
    <message>
        <source>dongle already runs firmware %1; nothing to do (--force writes it again)</source>
        <extracomment>%1: the firmware version, four hexadecimal digits. Keep &quot;--force&quot;.</extracomment>
        <translation>接收器已在运行固件 %1；无需操作 (--force 会重新写入)</translation>
    </message>
    <message>
        <source>dongle firmware %1 is newer than %2; see --allow-older</source>
        <extracomment>%1: the version the dongle runs; %2: the one this updater carries. Keep &quot;--allow-older&quot;.</extracomment>
        <translation>接收器的固件 %1 比 %2 新；参见 --allow-older</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, firmware %3) to firmware %4.
Do not unplug it.</source>
        <extracomment>%1:%2: the USB vendor and product ids; %3: the version the dongle runs; %4: the version written.</extracomment>
        <translation>正在将接收器 (%1:%2，固件 %3) 更新到固件 %4。
请勿拔下。</translation>
    </message>
    <message>
        <source>Updating the dongle (%1:%2, in bootloader) to firmware %3.
Do not unplug it.</source>
        <extracomment>The dongle runs its bootloader (the program that receives new firmware). %1:%2: the USB vendor and product ids; %3: the version written.</extracomment>
        <translation>正在将接收器 (%1:%2，处于引导加载程序模式) 更新到固件 %3。
请勿拔下。</translation>
    </message>
    <message>
        <source>dongle update</source>
        <extracomment>A label before the progress bar, or before &quot;10%&quot; on lines that are not a terminal&apos;s. Keep it short: a terminal of 40 columns shows it with a bar.</extracomment>
        <translation>接收器更新</translation>
    </message>
    <message>
        <source>The dongle did not switch to its bootloader;
unplug it, plug it in again and retry.</source>
        <translation>接收器未切换到引导加载程序；
请拔下后重新插入，然后重试。</translation>
    </message>
    <message>
        <source>Firmware written; waiting for the dongle to restart.</source>
        <translation>固件已写入；正在等待接收器重新启动。</translation>
    </message>
    <message>
        <source>dongle updated: firmware %1</source>
        <extracomment>%1: the firmware version the dongle now runs.</extracomment>
        <translation>接收器已更新：固件 %1</translation>
    </message>
    <message>
        <source>The dongle came back with firmware %1, not %2.</source>
        <extracomment>%1: the version the dongle came back with; %2: the one written.</extracomment>
        <translation>接收器重新连接后的固件为 %1，而不是 %2。</translation>
    </message>
    <message>
        <source>The dongle came back in its bootloader, not with firmware %1.</source>
        <extracomment>%1: the version written.</extracomment>
        <translation>接收器重新连接后处于引导加载程序模式，而不是固件 %1。</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 s.</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>接收器未在 %1 秒内重新连接。</translation>
    </message>
    <message>
        <source>The dongle did not come back within %1 ms.</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>接收器未在 %1 毫秒内重新连接。</translation>
    </message>
    <message>
        <source>Interrupted: the update is finishing; waiting for its result.
Do not unplug the dongle.</source>
        <translation>已中断：更新正在完成；正在等待结果。
请勿拔下接收器。</translation>
    </message>
    <message>
        <source>bootloader entry</source>
        <translation>进入引导加载程序</translation>
    </message>
    <message>
        <source>waiting for the bootloader</source>
        <translation>等待引导加载程序</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>The step of the update&apos;s Start command (the command&apos;s name).</extracomment>
        <translation>“Start”</translation>
    </message>
    <message>
        <source>image length</source>
        <translation>镜像长度</translation>
    </message>
    <message>
        <source>image %1 length</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>镜像 %1 长度</translation>
    </message>
    <message>
        <source>data frame %1 of %2</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames.</extracomment>
        <translation>数据帧 %1/%2</translation>
    </message>
    <message>
        <source>data frame %1 of %2 (image %3)</source>
        <extracomment>%1: the frame&apos;s number, %2: the image&apos;s number of frames, %3: which of the two firmware images, 1 or 2.</extracomment>
        <translation>数据帧 %1/%2（镜像 %3）</translation>
    </message>
    <message>
        <source>image end</source>
        <translation>镜像结束</translation>
    </message>
    <message>
        <source>image %1 end</source>
        <extracomment>%1: which of the two firmware images, 1 or 2.</extracomment>
        <translation>镜像 %1 结束</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>reply with tag %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s tag and the one expected, as the device sent them.</extracomment>
        <translation>回复的标记为 %1，应为 %2</translation>
    </message>
    <message>
        <source>reply with command word %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s command word and the one expected, in hex.</extracomment>
        <translation>回复的命令字为 %1，应为 %2</translation>
    </message>
    <message>
        <source>reply with status %1, expected %2</source>
        <extracomment>%1, %2: the reply&apos;s status and the one expected, in hex.</extracomment>
        <translation>回复的状态为 %1，应为 %2</translation>
    </message>
    <message>
        <source>the device&apos;s checksum %1 differs from ours %2</source>
        <extracomment>%1: the device&apos;s checksum of the image, %2: the updater&apos;s, in hex.</extracomment>
        <translation>设备的校验和 %1 与本程序的 %2 不同</translation>
    </message>
    <message>
        <source>acknowledgement for frame %1, expected %2</source>
        <extracomment>%1: the frame number the device acknowledged, %2: the one sent.</extracomment>
        <translation>确认的帧为 %1，应为 %2</translation>
    </message>
    <message>
        <source>%1 devices listed, expected 1</source>
        <extracomment>%1: how many devices were found (never 1).</extracomment>
        <translation>找到 %1 个设备，应为 1 个</translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation>无法打开设备</translation>
    </message>
    <message>
        <source>the device could not be opened: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>无法打开设备：%1</translation>
    </message>
    <message>
        <source>the write failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>写入失败：%1</translation>
    </message>
    <message>
        <source>the read failed: %1</source>
        <extracomment>%1: the system&apos;s error text, kept in its own language.</extracomment>
        <translation>读取失败：%1</translation>
    </message>
    <message>
        <source>the device is gone</source>
        <translation>设备已断开</translation>
    </message>
    <message>
        <source>no reply after %1 polls</source>
        <extracomment>%1: how many times the device was asked for its reply, 1 ms apart.</extracomment>
        <translation>轮询 %1 次后仍无回复</translation>
    </message>
    <message>
        <source>the bootloader did not appear after %1 attempts</source>
        <extracomment>%1: how many times the bootloader was searched for.</extracomment>
        <translation>尝试 %1 次后引导加载程序仍未出现</translation>
    </message>
    <message>
        <source>not listed within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>%1 秒内未检测到</translation>
    </message>
    <message>
        <source>no firmware image</source>
        <translation>没有固件镜像</translation>
    </message>
    <message>
        <source>came back in its bootloader</source>
        <translation>重新连接后处于引导加载程序模式</translation>
    </message>
    <message>
        <source>did not come back within %1 s</source>
        <extracomment>%1: a number of seconds (&quot;s&quot; is the unit&apos;s symbol).</extracomment>
        <translation>未在 %1 秒内重新连接</translation>
    </message>
    <message>
        <source>did not come back within %1 ms</source>
        <extracomment>%1: a number of milliseconds (&quot;ms&quot; is the unit&apos;s symbol).</extracomment>
        <translation>未在 %1 毫秒内重新连接</translation>
    </message>
    <message>
        <source>came back with firmware %1, not %2</source>
        <extracomment>%1: the firmware version the device came back with, %2: the one written, both as four hex digits.</extracomment>
        <translation>重新连接后的固件为 %1，而不是 %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The failed step (%1) and what went wrong there (%2).</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1; unplug it, plug it in again and retry</source>
        <extracomment>%1: the failed step and its cause; the advice follows. No final stop.</extracomment>
        <translation>%1；请拔下设备，重新插入后重试</translation>
    </message>
    <message>
        <source>Mouse update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>鼠标更新失败：%1。</translation>
    </message>
    <message>
        <source>Dongle update failed: %1.</source>
        <extracomment>%1: the step that failed and why, e.g. &quot;data frame 12 of 300: the write failed: Input/output error&quot; (translated as its own texts).</extracomment>
        <translation>接收器更新失败：%1。</translation>
    </message>
    <message>
        <source>%1, %2. %3</source>
        <extracomment>%1: the row&apos;s title; %2: its firmware lines; %3: a sentence saying which process updates the device and what to do.</extracomment>
        <translation>%1，%2。%3</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>%2 (pid %1) 正在更新鼠标；请在其完成后重试。</translation>
    </message>
    <message>
        <source>the mouse is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>用户 %3 的 %2 (pid %1) 正在更新鼠标；请在其完成后重试，或请该用户或管理员结束该进程 (kill %1)。</translation>
    </message>
    <message>
        <source>the mouse is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>另一个程序正在更新鼠标；请在其完成后重试。</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1); try again when it has finished.</source>
        <extracomment>%1: a process number; %2: the name of the program that runs as that process (for example fwupd).</extracomment>
        <translation>%2 (pid %1) 正在更新接收器；请在其完成后重试。</translation>
    </message>
    <message>
        <source>the dongle is being updated by %2 (pid %1) of user %3; try again when it has finished, or ask that user or an administrator to end that process (kill %1).</source>
        <extracomment>%1: a process number; %2: the name of its program; %3: the login name (or number) of the user it runs as. Keep &quot;kill %1&quot;: the command that ends the process.</extracomment>
        <translation>用户 %3 的 %2 (pid %1) 正在更新接收器；请在其完成后重试，或请该用户或管理员结束该进程 (kill %1)。</translation>
    </message>
    <message>
        <source>the dongle is being updated by another program; try again when it has finished.</source>
        <extracomment>The process that holds the device cannot be told.</extracomment>
        <translation>另一个程序正在更新接收器；请在其完成后重试。</translation>
    </message>
    <message>
        <source>a device came back that cannot be told apart from another of its kind</source>
        <extracomment>The updated device has no USB port to know it by, so a device that came back may be another one of its kind.</extracomment>
        <translation>重新连接的设备无法与同类的其他设备区分</translation>
    </message>
    <message>
        <source>the device kept sending input: %1 reports before the command</source>
        <extracomment>%1: how many input reports the device sent unasked before the command could be written.</extracomment>
        <translation>设备持续发送输入：命令之前有 %1 个报告</translation>
    </message>
</context>
</TS>
